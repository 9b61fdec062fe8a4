// How the rows of the first image land on the 320 x 200 screen: 1:1 for a logical screen of at
// most 320 x 200, otherwise brought down to fit by averaging in RGB.
#pragma once

#include "readgif/decode.h"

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

// The image rows and columns that lie on the logical screen: rows 0..visibleRows() - 1 and
// columns 0..visibleColumns() - 1 of the image.
int visibleRows();
int visibleColumns();

// Draws image row imageRow (0 = the image's top row, below visibleRows()); pixels holds the
// image's full width. A picture brought down shows a screen row once all its rows are drawn.
void drawRow(int imageRow, const GifPixelType* pixels);

} // namespace readgif
