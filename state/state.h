// The interactive program's lasting state: every table and shared variable of its stages, kept
// in the library's values (library/values.h). The stages hand what they need of it to the
// library's steps as values, as the other front ends hand it values of their own. All of it is made
// zeroed by createTables, first thing at start-up, and never freed (ScratchBuffer is emptied: see
// there); a test that wants a fresh program calls the same createTables. Every element is a 16-bit
// signed integer; bounds are inclusive.
#pragma once

#include "library/values.h"
#include "platform/platform.h"

#include <array>
#include <bit>
#include <cstdint>
#include <string>

// --- The picture ---------------------------------------------------------------------------
// Tables, in the order in which they are created.
extern std::array<Colour, 256> GifPalette;
extern std::array<int16_t, 256> ColourMatch;
extern std::array<Colour, 16> BasePalette;
extern std::array<ShadeCandidate, candidateSlots> CandidateTable;
extern ScreenBuffer PictureCapture;
// Every use saves a box into it before it restores one from it, so createTables empties it by
// its two size words alone: a restore finds no box, as in a zeroed buffer, and a fresh program
// leaves the other 64,000 bytes (and their pages) untouched until a save writes them.
extern ScreenBuffer ScratchBuffer;

extern std::string pictureName; // as typed, without extension
extern std::string pictureSpec; // pictureName + ".GIF"
extern int16_t paletteLastIndex;
extern int16_t brightestIndex;
extern int16_t darkestIndex;
extern int16_t candidateCount;

// --- What the screen shows -----------------------------------------------------------------
// Values of PaletteMode.
inline constexpr int16_t noPaletteYet = 0;   // before the first overview
inline constexpr int16_t pictureColours = 1; // the registers hold GifPalette
inline constexpr int16_t matchedColours = 2; // the registers hold the matched candidates' colours
extern int16_t PaletteMode;

struct PointerPosition {
    int16_t x; // mouse units, two per pixel: 0..639
    int16_t y; // pixels: 0..199
};
extern PointerPosition PointerPos;

extern PreviewWindow ViewState;

// --- The mouse -----------------------------------------------------------------------------
// Values of mousePresent.
inline constexpr int16_t noMouse = 0;
inline constexpr int16_t mouseFound = -1; // a driver answered the reset
extern int16_t mousePresent;
// Whether the first mouse call of the run has looked for a driver yet.
extern bool mouseProbed;

// Zeroes every table and variable above. Start-up calls it once, before anything else.
void createTables();

// Byte access to a screen-rectangle buffer, as saveRect lays it out (little-endian words).
inline uint8_t bufferByte(const ScreenBuffer& buffer, int32_t offset) {
    auto word = static_cast<uint16_t>(buffer[offset / 2]);
    return static_cast<uint8_t>(offset % 2 == 0 ? word & 0xFF : word >> 8);
}

// The buffer's bytes in saveRect's layout, read in place: the host keeps its words in the same
// order of bytes.
inline const uint8_t* bufferBytes(const ScreenBuffer& buffer) {
    static_assert(std::endian::native == std::endian::little);
    return reinterpret_cast<const uint8_t*>(buffer.data());
}

// The colour index 0..255 of picture pixel (x, y), x 0..319 and y 0..199.
inline int16_t capturedPixel(int16_t x, int16_t y) {
    return bufferByte(PictureCapture, 4 + 320 * int32_t{y} + x);
}
