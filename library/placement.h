// Where a picture stands on the 320 x 200 screen beyond what the interactive program does, for
// convert's --fit and --middle: enlarged to fill the screen, and in the middle of its width.
// Without them the screen is left exactly as the decoder drew it.
#pragma once

#include <cstdint>

struct Placement {
    // A picture smaller than the screen enlarged to fill it, each pixel repeated, to the size
    // the decoder brings a larger picture down to (its proportions as a 4:3 monitor shows the
    // screen).
    bool fit = false;
    // A picture narrower than the screen moved to the middle of its width from the left edge.
    bool middle = false;
};

// A screen of 320 x 200 pixels of `pixelBytes` bytes each (1: indices, 3: colours) with a
// picture drawn at its top left, `drawnWidth` x `drawnHeight`, and `background` (pixelBytes
// bytes) elsewhere, placed as `placement` asks. The picture was `width` x `height` before the
// decoder drew it (brought down, or as it is), with `aspectByte` a GIF's pixel aspect ratio (0
// for none).
void placePicture(uint8_t* screen, int pixelBytes, int drawnWidth, int drawnHeight, int width,
                  int height, int aspectByte, const Placement& placement,
                  const uint8_t* background);
