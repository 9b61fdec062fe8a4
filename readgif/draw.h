// How the rows of the first image land on the 320 x 200 screen: 1:1 for a logical screen of at
// most 320 x 200, otherwise brought down to fit by averaging in RGB.
#pragma once

#include "readgif/decode.h"
#include "readgif/table.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace readgif {

// What the file says about the logical screen and the first image.
struct Picture {
    int screenWidth; // logical screen, 0..65535
    int screenHeight;
    int aspectByte; // 0 = square pixels
    int left;       // first image, on the logical screen
    int top;
    int width;
    int height;
    bool interlaced;
    const GifColorType* colours; // the image's table (local, else global); null when none
    int colourCount;
};

// A screen of colours, 3 bytes (red, green, blue) a pixel, row by row.
using RgbScreen = std::array<uint8_t, 3 * screenWidth * screenHeight>;

// The size a logical screen of width x height (and the file's aspect byte) is brought down to:
// the largest that keeps its proportions as a 4:3 monitor shows the 320 x 200 screen.
void fitScreen(int64_t width, int64_t height, int aspectByte, int& fittedWidth, int& fittedHeight);

class Drawing;
struct FreeDrawing {
    void operator()(Drawing* drawing) const;
};
using DrawingPointer = std::unique_ptr<Drawing, FreeDrawing>;

// One picture's drawing onto a screen: where its rows land and the sums of the areas a picture
// brought down averages. About 1.7 MB, so it lives on the heap, one a decoding; a drawing is
// never shared, so decodings on several threads each have their own.
class Drawing {
  public:
    // A drawing that starts as a fresh program's zeroed memory does; null when there is no
    // memory for it. Its pages are taken as they are first written, so a picture that is not
    // brought down costs next to nothing.
    static DrawingPointer make();

    // Clears screen and prepares drawing picture onto it.
    void start(const Picture& picture, Screen& screen);

    // The same for a picture whose rows are colours (3 bytes a pixel) rather than indices: it
    // is placed and brought down as a GIF is, each screen pixel being the average colour of its
    // area (a part of the area the image does not cover counting as black) instead of the
    // table entry nearest to that average. picture.colours is not used.
    void startRgb(const Picture& picture, RgbScreen& screen);
    void drawRgbRow(int imageRow, const uint8_t* rgb);

    // The image rows and columns that lie on the logical screen: rows 0..visibleRows() - 1 and
    // columns 0..visibleColumns() - 1 of the image.
    int visibleRows() const { return shownRows; }
    int visibleColumns() const { return shownColumns; }

    // Draws image row imageRow (0 = the image's top row, below visibleRows()); pixels holds the
    // image's full width. A picture brought down shows a screen row once all its rows are
    // drawn.
    void drawRow(int imageRow, const GifPixelType* pixels);

    // A band's sums of the three channels, and what its means are taken by.
    struct Channels {
        uint32_t red;
        uint32_t green;
        uint32_t blue;
    };
    struct Reciprocal {
        uint32_t multiplier;
        uint32_t area;
    };

  private:
    void place(const Picture& picture);
    void planBands();
    int countSumSlots() const;
    void planMeans();
    void unpackSums(int slot);
    template <bool withUnpacked, bool toRgb, bool byReciprocal> void showSums(int ty);
    template <bool withUnpacked, bool toRgb> void showSumsBy(int ty);
    void showBand(int ty);
    template <int columns> void addEvenRuns(const GifPixelType* pixels, uint64_t* packed);
    template <int columns> void addShortRuns(const GifPixelType* pixels, uint64_t* packed);
    template <int... columns>
    bool addShortRunsOf(std::integer_sequence<int, columns...>, const GifPixelType* pixel,
                        uint64_t* packed);
    void addRuns(const GifPixelType* pixels, uint64_t* packed);
    template <typename AddRow> void addScaledRow(int screenRow, AddRow addRow);
    void sampleScaledRow(int screenRow, const GifPixelType* pixels);

    Screen* screen;
    RgbScreen* rgbScreen; // set when the rows are RGB: the screen is then of colours
    Picture picture;
    bool scaled;
    int shownRows;    // image rows above the bottom of the logical screen
    int shownColumns; // image columns left of its right edge
    ColourLookup lookup;

    // A picture brought down fills targetWidth x targetHeight pixels at the top left; screen
    // pixel (tx, ty) averages logical-screen columns columnFrom[tx]..columnTo[tx] - 1 of rows
    // rowFrom[ty]..rowTo[ty] - 1, a pixel the image does not cover counting as index 0. The
    // fitting makes no band wider than 1,638 columns or taller than 1,555 rows, and none holds
    // more than 537,264 pixels (1,638 x 328), so 32 bits hold each channel's sum.
    int targetWidth;
    int targetHeight;
    std::array<int, screenWidth> columnFrom;
    std::array<int, screenWidth> columnTo;
    std::array<int, screenWidth> columnWidth;
    std::array<int, screenHeight> rowFrom;
    std::array<int, screenHeight> rowTo;
    std::array<int, screenWidth> runStart;       // first image column within each column band
    std::array<int, screenWidth> coveredColumns; // image columns within each column band
    std::array<int, screenHeight> rowsNeeded;    // image rows within each row band
    std::array<int, screenHeight> rowsDrawn;
    int firstBandColumn; // the column bands that hold image columns
    int lastBandColumn;
    bool bandsAdjoin; // each of them holds some, and each starts where the one before ends
    int shortRun;     // when they adjoin: 1..8 if each holds that many columns or one more, else 0
    std::array<int, screenWidth> widerBands; // then the bands that hold one more
    int widerCount;
    bool everyColumnCovered; // by the image: each column band's pixels are all drawn

    // The sums of row band ty are kept in slot ty % sumSlots: a slot for every band when rows
    // come interlaced, otherwise only as many as one row can belong to at once. Rows are added
    // packed and unpacked into bandSums before the packed fields could overflow.
    std::array<uint64_t, screenWidth * screenHeight> packedSums;
    std::array<Channels, screenWidth * screenHeight> bandSums;
    std::array<int, screenHeight> packedRows; // rows added to each slot since it was unpacked
    std::array<bool, screenHeight> unpacked;  // the slot's bandSums hold rows
    int rowsPerUnpack;
    int sumSlots;

    bool meansByReciprocal;
    int fewestBandRows;
    // Each column band's, for a row band of the fewest rows and of one more.
    std::array<std::array<Reciprocal, screenWidth>, 2> columnReciprocals;
};

} // namespace readgif
