// Loading pictures through the whole program (the headless host and the real decoder), and the
// second opinions the results are held against: Pillow's reading of the file, and the colour
// table as the file holds it.
#pragma once

#include "tests/support/support.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int screenWidth = 320, screenHeight = 200;

// Answers the prompt with `name`, dumps the overview's screen, and leaves with Esc and an empty
// name. The program must end normally; a failed load gives an empty dump.
ScreenDump loadPicture(const TempDir& dir, const std::string& name);

// Answers the prompt with `name` and expects the picture-error screen and exit status 0.
void expectPictureError(const TempDir& dir, const std::string& name);

// What the header of a GIF file says, read here without the program.
struct GifFacts {
    int screenWidth = 0, screenHeight = 0; // as stored, unsigned
    int aspectByte = 0;
    int tableEntries = 0; // of the table the first image uses (local, else global); 0: none
    int lastIndex = 0;    // 2^bits - 1 of the size field that applies
    std::vector<std::array<uint8_t, 3>> table; // 8-bit colours, zeros past the end of the file
};
// For a file the header check accepts.
GifFacts gifFacts(const fs::path& file);

// Pillow's reading of the first image on its logical screen (tests/readgif/pillow_frame.py).
struct PillowFrame {
    int status = 4;               // 0 whole, 3 only with truncated data allowed, 4 not read
    std::vector<uint8_t> indices; // width x height of the logical screen
};
PillowFrame pillowFrame(const fs::path& file, const TempDir& scratch);

// The pixels of the text cells where the program runner writes what the decoder says on its
// standard error (from the top left of the 40-column grid, a line each), found by running the
// decoder on the file by hand. Those cells are captured as part of the picture.
struct MessageArea {
    std::vector<bool> covered = std::vector<bool>(screenWidth * screenHeight, false);
    bool any = false;
    bool has(int x, int y) const { return covered[size_t(y) * screenWidth + size_t(x)]; }
};
MessageArea decoderMessageArea(const fs::path& file, const TempDir& scratch);
// The message cells hold the glyphs, in the graphics mode's standard text colour on 0.
void expectMessageShown(const ScreenDump& dump, const MessageArea& message);

// Registers 0..lastIndex hold the table's top six bits (zeros when there is no table).
void expectPictureColours(const ScreenDump& dump, const GifFacts& facts);

// A logical screen of at most 320 x 200: the dump holds Pillow's indices at the top left, and
// 0 elsewhere. For a damaged file (status 3) a row may instead be left all 0. Pixels under the
// decoder's message are not compared.
void expectSameAsPillow(const ScreenDump& dump, const GifFacts& facts, const PillowFrame& frame,
                        const MessageArea& message = {});

// A larger logical screen, brought down to fit as a 4:3 display shows 320 x 200 pixels:
// nothing drawn beyond that size, only indices of the table, and (when Pillow read the file
// whole) each pixel's colour close to the nearest table colour of its area's average. Pixels
// under the decoder's message are not examined.
void expectBroughtDown(const ScreenDump& dump, const GifFacts& facts, const PillowFrame& frame,
                       const MessageArea& message = {});
