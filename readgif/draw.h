// How the rows of the first image land on the 320 x 200 screen: 1:1 for a logical screen of at
// most 320 x 200, otherwise brought down to fit by averaging in RGB.
#pragma once

#include "readgif/decode.h"

#include <cstdint>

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

// Clears screen and prepares drawing picture onto it.
void startDrawing(const Picture& picture, Screen& screen);

// A screen of colours, 3 bytes (red, green, blue) a pixel, row by row.
using RgbScreen = std::array<std::uint8_t, 3 * screenWidth * screenHeight>;

// The same for a picture whose rows are colours (3 bytes a pixel) rather than indices: it is
// placed and brought down as a GIF is, each screen pixel being the average colour of its area
// (a part of the area the image does not cover counting as black) instead of the table entry
// nearest to that average. picture.colours is not used.
void startDrawingRgb(const Picture& picture, RgbScreen& screen);
void drawRgbRow(int imageRow, const std::uint8_t* rgb);

// The size a logical screen of width x height (and the file's aspect byte) is brought down to:
// the largest that keeps its proportions as a 4:3 monitor shows the 320 x 200 screen.
void fitScreen(std::int64_t width, std::int64_t height, int aspectByte, int& fittedWidth,
               int& fittedHeight);

// The image rows and columns that lie on the logical screen: rows 0..visibleRows() - 1 and
// columns 0..visibleColumns() - 1 of the image.
int visibleRows();
int visibleColumns();

// Draws image row imageRow (0 = the image's top row, below visibleRows()); pixels holds the
// image's full width. A picture brought down shows a screen row once all its rows are drawn.
void drawRow(int imageRow, const GifPixelType* pixels);

} // namespace readgif
