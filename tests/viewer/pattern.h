// The test picture's pattern and colours, and what the viewer must show of it, worked out
// independently of the viewer's code.
#pragma once

#include "state/state.h"
#include "tests/support/screen_dump.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// The pattern every test picture carries: an index that changes with every one-pixel step
// in x or y, so that a sample taken one pixel off shows.
constexpr uint8_t patternIndex(int x, int y) {
    return uint8_t((3 * x + 61 * y) & 255);
}

// The picture's colour table: distinct colours, with exactly one brightest and one darkest.
Colour patternColour(int index);
// The colour each picture colour is matched to, different from the picture's own.
Colour matchedColour(int index);

// What the preview must show for a window, worked out from the picture pixel by pixel: screen
// pixel (sx, sy) lies in cell (sx / 4, sy / 4), or in the 80 x 25 layout in the even cell row
// above it, and the cell shows the top-left pixel of its group.
Frame expectedPreview(int zoom, int rowStep, int centreX, int centreY);
// The picture as it is captured.
Frame patternFrame();

// The picture with the pointer box's three rings centred on pixel (cx, cy).
Frame pictureWithBox(int cx, int cy, uint8_t brightest, uint8_t darkest);

// Where two frames differ first, for a readable failure.
::testing::AssertionResult sameFrame(const Frame& actual, const Frame& expected);
