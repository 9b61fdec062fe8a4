// The program's lasting state: every table and shared variable, created zeroed at start-up and
// never freed or cleared. Every element is a 16-bit signed integer; bounds are inclusive.
#pragma once

#include "platform/platform.h"

#include <array>
#include <cstdint>
#include <string>

using Colour = std::array<int16_t, 3>; // R, G, B, each 0..63

// One text-cell combination of foreground, background and block character, with the colour
// such a cell is estimated to show.
struct ShadeCandidate {
    Colour rgb;
    int16_t foreground; // 0..15, attribute order
    int16_t background; // 0..7 for shades; equal to foreground for full blocks
    int16_t shade;      // 1 full block (219), 2 dark (178), 3 medium (177), 4 light (176)
};

inline constexpr int16_t candidateSlots = 401;

// Tables, in the order in which they are created.
extern std::array<Colour, 256> GifPalette;
extern std::array<int16_t, 256> ColourMatch;
extern std::array<Colour, 16> BasePalette;
extern std::array<ShadeCandidate, candidateSlots> CandidateTable;
extern ScreenBuffer PictureCapture;
extern ScreenBuffer ScratchBuffer;

struct PointerPosition {
    int16_t x; // mouse units, two per pixel: 0..639
    int16_t y; // pixels: 0..199
};

struct PreviewWindow {
    int16_t zoom;    // 0..3
    int16_t rowStep; // 1: 80 x 50 layout; 2: 80 x 25 layout
    int16_t centreX;
    int16_t centreY;
    int16_t left; // derived from zoom and the centre
    int16_t right;
    int16_t top;
    int16_t bottom;
};

// Shared variables.
extern std::string pictureName; // as typed, without extension
extern std::string pictureSpec; // pictureName + ".GIF"
extern int16_t paletteLastIndex;
extern int16_t brightestIndex;
extern int16_t darkestIndex;
extern int16_t candidateCount;
extern int16_t PaletteMode; // 0 before the first overview, 1 picture colours, 2 matched colours
extern PointerPosition PointerPos;
extern PreviewWindow ViewState;
extern int16_t mousePresent; // 0, or -1 when a mouse driver answered

// Zeroes every table and variable; called once, first thing at start-up.
void createTables();

// Byte access to a screen-rectangle buffer, as saveRect lays it out (little-endian words).
inline uint8_t bufferByte(const ScreenBuffer& buffer, int32_t offset) {
    auto word = static_cast<uint16_t>(buffer[offset / 2]);
    return static_cast<uint8_t>(offset % 2 == 0 ? word & 0xFF : word >> 8);
}

// The colour index 0..255 of picture pixel (x, y), x 0..319 and y 0..199.
inline int16_t capturedPixel(int16_t x, int16_t y) {
    return bufferByte(PictureCapture, 4 + 320 * int32_t{y} + x);
}
