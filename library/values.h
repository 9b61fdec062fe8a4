// The values the picture pipeline works in: a colour of the picture's table, a text cell's
// candidate, and the window of the picture that a view shows. The interactive program keeps
// its lasting state in them (state/state.h), and the library hands them between its steps.
#pragma once

#include "ground/shades.h"

#include <array>
#include <cstddef>
#include <cstdint>

using Colour = std::array<int16_t, 3>; // R, G, B, each 0..63

// One text-cell combination of foreground, background and block character, with the colour
// such a cell is estimated to show.
struct ShadeCandidate {
    Colour rgb;
    int16_t foreground; // 0..15, attribute order
    int16_t background; // 0..7 for shades; equal to foreground for full blocks
    int16_t shade;      // fullBlock .. lightShade
};

inline constexpr int16_t candidateSlots = 401;

// Values of PreviewWindow.rowStep: which preview rows are drawn and saved.
inline constexpr int16_t layout80x50 = 1; // every row
inline constexpr int16_t layout80x25 = 2; // every other row, each twice as high

struct PreviewWindow {
    int16_t zoom;    // 0..3
    int16_t rowStep; // layout80x50 or layout80x25
    int16_t centreX;
    int16_t centreY;
    int16_t left; // derived from zoom and the centre
    int16_t right;
    int16_t top;
    int16_t bottom;
};
