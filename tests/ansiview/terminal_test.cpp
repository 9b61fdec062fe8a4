// The colour each cell is seen as when show draws two lines of a picture in one terminal row:
// held against the two parts that know what a cell looks like, the render's drawing of its font
// and the colour the conversion gave each shade when it chose it for a pixel.
#include "ansiview/render.h"
#include "ansiview/terminal.h"
#include "colour/candidates.h"
#include "ground/vga.h"
#include "state/state.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint8_t lightShadeCharacter = 176, darkShadeCharacter = 178;

bool isShade(int character) {
    return character >= lightShadeCharacter && character <= darkShadeCharacter;
}

// One cell alone, drawn by the render, its dots averaged channel by channel (rounded).
uint32_t renderedAverage(const AnsiCell& cell, int lineHeight) {
    AnsiPicture picture;
    picture.columns = picture.usedColumns = picture.rows = 1;
    picture.lineHeight = lineHeight;
    picture.cells = {cell};
    std::vector<uint32_t> row(8);
    uint32_t sums[3] = {};
    for (int y = 0; y < lineHeight; ++y) {
        drawPictureRow(picture, y, row.data());
        for (uint32_t p : row)
            for (int k = 0; k < 3; ++k)
                sums[k] += p >> (16 - 8 * k) & 255;
    }
    uint32_t dots = 8 * uint32_t(lineHeight), out = 0;
    for (int k = 0; k < 3; ++k)
        out |= (sums[k] + dots / 2) / dots << (16 - 8 * k);
    return out;
}

// Pairs that differ in every way a mix can go wrong: black under a colour, a colour under
// black, bright over dark, two greys, one colour on itself, and an iCE background.
struct Pair {
    uint8_t foreground, background;
};
constexpr Pair pairs[] = {{15, 0}, {0, 7}, {12, 1}, {8, 7}, {6, 6}, {3, 13}};

TEST(SeenColour, ACharacterMixesItsColoursAsTheFontDrawsIt) {
    for (int lineHeight : {8, 16}) {
        for (const Pair& pair : pairs) {
            for (int c = 0; c < 256; ++c) {
                if (isShade(c))
                    continue;
                AnsiCell cell{uint8_t(c), pair.foreground, pair.background};
                // A blank or a block gives its colour exactly; a letter the share it lights,
                // within the rounding of two averages.
                uint32_t seen = seenColour(cell, lineHeight),
                         drawn = renderedAverage(cell, lineHeight);
                for (int shift = 0; shift <= 16; shift += 8)
                    EXPECT_NEAR(int(seen >> shift & 255), int(drawn >> shift & 255), 1)
                        << "character " << c << ", " << int(pair.foreground) << " on "
                        << int(pair.background) << ", 8 x " << lineHeight;
            }
        }
        EXPECT_EQ(seenColour({' ', 15, 1}, lineHeight), vgaColour(1));
        EXPECT_EQ(seenColour({219, 15, 1}, lineHeight), vgaColour(15));
    }
}

// A shade is seen as the colour the conversion took it for when it matched a pixel to it, so
// that a converted picture shown in halves shows the colours it was made from.
TEST(SeenColour, AShadeIsTheColourTheConversionChoseItFor) {
    loadBasePalette();
    buildCandidates();
    int shades = 0;
    for (int n = 0; n < candidateCount; ++n) {
        const ShadeCandidate& candidate = CandidateTable[size_t(n)];
        uint8_t character = candidate.shade == fullBlock ? 219 : uint8_t(180 - candidate.shade);
        std::array<uint8_t, 3> levels = {uint8_t(candidate.rgb[0]), uint8_t(candidate.rgb[1]),
                                         uint8_t(candidate.rgb[2])};
        for (int lineHeight : {8, 16})
            EXPECT_EQ(seenColour(
                          {character, uint8_t(candidate.foreground), uint8_t(candidate.background)},
                          lineHeight),
                      displayColour(levels))
                << "candidate " << n;
        shades += candidate.shade != fullBlock;
    }
    EXPECT_EQ(shades, candidateCount - 16) << "every candidate but the 16 full blocks";
}

AnsiPicture pictureOf(int rows, int columns, std::vector<AnsiCell> cells) {
    AnsiPicture picture;
    picture.columns = picture.usedColumns = columns;
    picture.rows = rows;
    picture.lineHeight = 8;
    picture.cells = std::move(cells);
    return picture;
}

std::string allRows(const AnsiPicture& picture, TerminalStyle style) {
    std::string out;
    for (int r = 0; r < terminalRows(picture, style.halves); ++r)
        appendTerminalRow(picture, style, r, out);
    return out;
}

TEST(TerminalRows, HalvesPairLinesAndWriteOnlyWhatChanges) {
    // Three lines of two cells: red over blue, then blue over blue, then a last line alone
    // over the screen's black.
    AnsiPicture picture = pictureOf(
        3, 2, {{219, 4, 0}, {' ', 7, 1}, {' ', 7, 1}, {219, 1, 0}, {219, 14, 0}, {' ', 7, 0}});
    EXPECT_EQ(terminalRows(picture, true), 2);
    EXPECT_EQ(allRows(picture, {TerminalColours::rgb, true}),
              "\x1b[0;38;2;170;0;0;48;2;0;0;170m\xe2\x96\x80 \x1b[0m\r\n"
              "\x1b[0;38;2;255;255;85;48;2;0;0;0m\xe2\x96\x80 \x1b[0m\r\n");
    EXPECT_EQ(allRows(picture, {TerminalColours::sixteen, true}),
              "\x1b[0;31;44m\xe2\x96\x80 \x1b[0m\r\n\x1b[0;93;40m\xe2\x96\x80 \x1b[0m\r\n");
    // A row a line: the full block is a blank on its colour, and a blank on the same
    // background needs no new code.
    EXPECT_EQ(allRows(pictureOf(1, 2, {{219, 1, 0}, {' ', 7, 1}}), {TerminalColours::sixteen}),
              "\x1b[0;34;44m  \x1b[0m\r\n");
}

} // namespace
