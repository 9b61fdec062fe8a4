/*
 * Draws a picture's cell grid as pixel rows and passes them to a PNG writer. The public render
 * functions differ in where the PNG goes (a named file, a pending file, an open stream or a
 * string) and meet in renderRows, which checks the size and supplies a callback that computes a
 * row when the writer asks for it. Rows come from drawPictureRow, or with the aspect option from
 * drawStretchedRow, which blends up to two of them, so the whole image is not held here.
 */
#include "ansiview/render.h"

#include "ansiview/terminal.h"
#include "ground/font.h"
#include "ground/png.h"
#include "ground/vga.h"

#include <algorithm>
#include <string>

namespace {

constexpr int cellWidth = 8;
// 400 lines of the VGA's text screen fill the height of a 4:3 picture 640 wide: 480.
constexpr int aspectNumerator = 6, aspectDenominator = 5;

// Heights other than 8 get the 16-line font, and drawPictureRow steps through it by lineHeight, so
// lineHeight must be 8 or 16.
const uint8_t* glyphRows(int lineHeight) {
    return lineHeight == 8 ? font8x8.data() : font8x16.data();
}

// Output row y of the stretched picture averages the source rows it covers, each weighted by
// how much of it falls inside, as a monitor's taller scan lines blend them.
void drawStretchedRow(const AnsiPicture& picture, int y, std::vector<uint32_t>& a,
                      std::vector<uint32_t>& b, uint32_t* out) {
    int width = renderWidth(picture);
    int sourceHeight = renderHeight(picture, false);
    // In units of 1/6 of a source row: output row y spans [5y, 5y + 5).
    int start = y * aspectDenominator, end = start + aspectDenominator;
    // Output row 0 spans [0, 5) and lies within source row 0. Row 1 spans [5, 10), touching source
    // rows 0 and 1.
    int first = start / aspectNumerator, last = (end - 1) / aspectNumerator;
    // Rounding the height up can push the last span past the source: 8 rows become 10, and output
    // row 9 would reach for source row 8.
    last = std::min(last, sourceHeight - 1);
    drawPictureRow(picture, first, a.data());
    if (last == first) {
        std::copy(a.begin(), a.end(), out);
        return;
    }
    drawPictureRow(picture, last, b.data());
    // For output row 1 the weights are 1 and 4.
    int weightA = (first + 1) * aspectNumerator - start, weightB = end - last * aspectNumerator;
    int total = weightA + weightB;
    for (int x = 0; x < width; ++x) {
        uint32_t p = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            int ca = int(a[x] >> shift & 255), cb = int(b[x] >> shift & 255);
            // Adding half the total rounds to nearest: channel values 255 and 0 with weights 1 and
            // 4 give 257 / 5 = 51.
            p |= uint32_t((ca * weightA + cb * weightB + total / 2) / total) << shift;
        }
        out[x] = p;
    }
}

} // namespace

int renderWidth(const AnsiPicture& picture) {
    return picture.columns * cellWidth;
}

int renderHeight(const AnsiPicture& picture, bool aspect) {
    // An empty picture still gets one line, which drawPictureRow fills with blank cells.
    int height = std::max(picture.rows, 1) * picture.lineHeight;
    return aspect ? (height * aspectNumerator + aspectDenominator / 2) / aspectDenominator : height;
}

void drawPictureRow(const AnsiPicture& picture, int y, uint32_t* out) {
    int row = y / picture.lineHeight, line = y % picture.lineHeight;
    const uint8_t* glyphs = glyphRows(picture.lineHeight);
    for (int column = 0; column < picture.columns; ++column) {
        AnsiCell cell = row < picture.rows ? picture.at(row, column) : AnsiCell{};
        uint32_t fg = vgaColour(cell.foreground), bg = vgaColour(cell.background);
        uint8_t bits = glyphs[cell.character * picture.lineHeight + line];
        for (int b = 0; b < cellWidth; ++b)
            out[column * cellWidth + b] = (bits & (0x80 >> b)) ? fg : bg;
    }
}

namespace {

// The PNG's rows, written by `write`, or false when it would be too large.
template <typename Write>
bool renderRows(const AnsiPicture& picture, const PictureRenderOptions& options, std::string& why,
                Write write) {
    int width = renderWidth(picture), height = renderHeight(picture, options.aspect);
    if ((long long)width * height > largestPng) {
        why = "too large for a PNG: " + std::to_string(width) + " x " + std::to_string(height) +
              " pixels, more than " + std::to_string(largestPng);
        return false;
    }
    std::vector<uint32_t> a(width), b(width);
    // The callback borrows a, b and the picture, so it is valid only while write runs, and its
    // rows must be asked for one at a time because a and b are shared.
    PngRows rows = [&](int y, uint32_t* out) {
        if (options.aspect)
            drawStretchedRow(picture, y, a, b, out);
        else
            drawPictureRow(picture, y, out);
    };
    return write(width, height, rows);
}

// The PNG of the picture to `file`, left under its hidden name when `pending`, else put in
// place.
bool renderTo(const AnsiPicture& picture, const PictureRenderOptions& options,
              const std::string& outputPath, PendingFile* pending, std::string& why,
              int directory = AT_FDCWD) {
    // directory counts only for a pending file; the other writer is not given it.
    FilePlacement placement = options.replace ? FilePlacement::replace : FilePlacement::newName;
    return renderRows(picture, options, why, [&](int width, int height, const PngRows& rows) {
        if (pending != nullptr)
            return writePngPending(outputPath, width, height, rows, placement, *pending, why,
                                   directory);
        return writePngRows(outputPath, width, height, rows, placement, why);
    });
}

} // namespace

bool renderPictureToPng(const AnsiPicture& picture, const PictureRenderOptions& options,
                        const std::string& outputPath, std::string& why) {
    return renderTo(picture, options, outputPath, nullptr, why);
}

// options.replace has no effect here, since no file is named.
bool renderPictureTo(const AnsiPicture& picture, const PictureRenderOptions& options,
                     std::FILE* out, std::string& why) {
    return renderRows(picture, options, why, [&](int width, int height, const PngRows& rows) {
        return writePngRowsTo(out, width, height, rows, why);
    });
}

bool renderAnsiToPendingPng(std::string_view ansiBytes, const PictureRenderOptions& options,
                            const std::string& outputPath, PendingFile& file, std::string& why,
                            int directory) {
    // The temporary picture lives until renderTo returns, which covers the rows drawn from it.
    return renderTo(readAnsiPicture(ansiBytes), options, outputPath, &file, why, directory);
}

bool renderAnsiToPngBytes(std::string_view ansiBytes, const PictureRenderOptions& options,
                          std::string& png, std::string& why) {
    return renderRows(readAnsiPicture(ansiBytes), options, why,
                      [&](int width, int height, const PngRows& rows) {
                          return encodePngRows(width, height, rows, png, why);
                      });
}

bool renderAnsiToPng(std::string_view ansiBytes, const PictureRenderOptions& options,
                     const std::string& outputPath, std::string& why) {
    return renderPictureToPng(readAnsiPicture(ansiBytes), options, outputPath, why);
}
