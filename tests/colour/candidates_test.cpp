/*
 * Checks the shade candidates from the bottom up: the sixteen base colours, the mixing of two
 * levels at a shade, and the 376 table entries built from both. The MixChannel tests build no
 * tables, the palette test loads its own, and the CandidateTableTest cases find the shared
 * CandidateTable and candidateCount filled by ColourModel's SetUp. Several tests work out an
 * entry's index from the generation order, so a change in that order breaks them even when the
 * colours stay the same. The last test runs the build itself, twice over.
 */
#include "colour_fixture.h"
#include "ground/vga.h"

#include <set>
#include <vector>

namespace {

// The program's palette lines (blue, green, red) against the VGA's own text colours, the
// colours every host shows (red, green, blue).
TEST(BasePalette, HoldsTheSixteenTextColoursInAttributeOrder) {
    createTables();
    loadBasePalette();
    for (int attribute = 0; attribute < 16; ++attribute) {
        const std::array<uint8_t, 3>& vga = textColours[size_t(attribute)];
        EXPECT_EQ(BasePalette[attribute], (Colour{vga[0], vga[1], vga[2]}))
            << "attribute " << attribute;
    }
}

// The base colours use only these four levels, multiples of 21, and a level's position here is
// also its index in the expected table below.
constexpr std::array<int16_t, 4> levels = {0, 21, 42, 63};

TEST(MixChannel, GivesTheEstimatedLevelsOverThePaletteLevels) {
    // [f][b] = dark / medium / light shade.
    const int16_t expected[4][4][3] = {
        {{0, 0, 0}, {11, 14, 17}, {20, 28, 36}, {32, 42, 52}},
        {{17, 14, 11}, {21, 21, 21}, {29, 33, 37}, {38, 46, 54}},
        {{36, 28, 20}, {37, 33, 29}, {42, 42, 42}, {50, 54, 58}},
        {{52, 42, 32}, {54, 46, 38}, {58, 54, 50}, {63, 63, 63}},
    };
    for (int f = 0; f < 4; ++f) {
        for (int b = 0; b < 4; ++b) {
            for (int16_t shade = 2; shade <= 4; ++shade) {
                // Shade 1, the full block, mixes nothing and has no column, hence shade - 2. For
                // example f 21, b 0, shade 2 reads expected[1][0][0], which is 17, the level entry
                // 177 shows in all three channels.
                EXPECT_EQ(mixChannel(levels[f], levels[b], shade), expected[f][b][shade - 2])
                    << "f " << levels[f] << " b " << levels[b] << " shade " << shade;
            }
        }
    }
}

TEST(MixChannel, SwappingTheLevelsSwapsDarkAndLight) {
    for (int16_t f = 0; f <= 63; ++f) {
        for (int16_t b = 0; b <= 63; ++b) {
            ASSERT_EQ(mixChannel(f, b, 2), mixChannel(b, f, 4)) << f << " " << b;
            ASSERT_EQ(mixChannel(f, b, 3), mixChannel(b, f, 3)) << f << " " << b;
        }
    }
}

using CandidateTableTest = ColourModel;

TEST_F(CandidateTableTest, NamedEntries) {
    struct Case {
        int16_t index;
        ShadeCandidate entry;
    };
    const Case cases[] = {
        {0, {{0, 0, 0}, 0, 0, 1}},       {1, {{0, 0, 20}, 0, 1, 2}},
        {3, {{0, 0, 36}, 0, 1, 4}},      {21, {{36, 36, 36}, 0, 7, 4}},
        {22, {{0, 0, 42}, 1, 1, 1}},     {23, {{0, 0, 36}, 1, 0, 2}},
        {25, {{0, 0, 20}, 1, 0, 4}},     {44, {{0, 42, 0}, 2, 2, 1}},
        {176, {{21, 21, 21}, 8, 8, 1}},  {177, {{17, 17, 17}, 8, 0, 2}},
        {179, {{11, 11, 11}, 8, 0, 4}},  {351, {{63, 63, 63}, 15, 15, 1}},
        {354, {{32, 32, 32}, 15, 0, 4}}, {375, {{50, 50, 50}, 15, 7, 4}},
    };
    EXPECT_EQ(candidateCount, 376);
    for (const Case& c : cases) {
        const ShadeCandidate& got = CandidateTable[c.index];
        EXPECT_TRUE(sameCandidate(got, c.entry))
            << "entry " << c.index << ": (" << got.rgb[0] << ", " << got.rgb[1] << ", "
            << got.rgb[2] << ") " << got.foreground << "/" << got.background << " shade "
            << got.shade;
    }
}

// Each foreground's block: its full block, then shades 2, 3, 4 over each other background in
// ascending order (0..7, skipping its own).
TEST_F(CandidateTableTest, EntriesComeInGenerationOrder) {
    int16_t n = 0;
    for (int16_t i = 0; i <= 15; ++i) {
        // A dark foreground has 1 + 7 * 3 = 22 entries, as its own colour is skipped among the
        // eight backgrounds. A bright one skips none and has 1 + 8 * 3 = 25. The bright blocks
        // therefore start at 8 * 22 = 176, and the last ends at 176 + 8 * 25 = 376.
        int16_t blockStart = i < 8 ? 22 * i : 176 + 25 * (i - 8);
        ASSERT_EQ(n, blockStart) << "foreground " << i;
        ASSERT_TRUE(sameCandidate(CandidateTable[n++], {BasePalette[i], i, i, 1}));
        for (int16_t j = 0; j <= 7; ++j) {
            if (j == i) {
                continue;
            }
            for (int16_t s = 2; s <= 4; ++s) {
                const ShadeCandidate& entry = CandidateTable[n++];
                ASSERT_EQ(entry.foreground, i) << "entry " << n - 1;
                ASSERT_EQ(entry.background, j) << "entry " << n - 1;
                ASSERT_EQ(entry.shade, s) << "entry " << n - 1;
            }
        }
    }
    EXPECT_EQ(n, 376);
}

TEST_F(CandidateTableTest, OnlyBrightFullBlocksCarryABackgroundAboveSeven) {
    for (int16_t n = 0; n < 376; ++n) {
        const ShadeCandidate& entry = CandidateTable[n];
        if (entry.shade == 1) {
            EXPECT_EQ(entry.background, entry.foreground) << "entry " << n;
        } else {
            EXPECT_NE(entry.background, entry.foreground) << "entry " << n;
            EXPECT_LE(entry.background, 7) << "entry " << n;
        }
    }
}

TEST_F(CandidateTableTest, HoldsTwoHundredEightySixDistinctColours) {
    std::set<Colour> colours;
    for (int16_t n = 0; n < 376; ++n) {
        for (int16_t level : CandidateTable[n].rgb) {
            ASSERT_TRUE(level >= 0 && level <= 63) << "entry " << n;
        }
        colours.insert(CandidateTable[n].rgb);
    }
    // 90 of the 376 entries repeat a colour: 84 of them because the 28 pairs of dark colours occur
    // both ways round, with three shades each.
    EXPECT_EQ(colours.size(), 286u);
}

TEST_F(CandidateTableTest, SixEntriesShowMediumGrey) {
    std::vector<int16_t> grey;
    for (int16_t n = 0; n < 376; ++n) {
        if (CandidateTable[n].rgb == Colour{28, 28, 28}) {
            grey.push_back(n);
            EXPECT_EQ(CandidateTable[n].shade, 3);
            EXPECT_EQ(CandidateTable[n].foreground + CandidateTable[n].background, 7);
        }
    }
    // Each is a shade 3 mix of 0 and 42 in all channels, as in entry 20, colour 0 over 7. Colours
    // 1 and 6 also add up to 7 but are not in the list, because the VGA's brown has green 21, not
    // 42.
    EXPECT_EQ(grey, (std::vector<int16_t>{20, 58, 77, 99, 118, 156}));
}

// Among the dark foregrounds a pair and its reverse show the same colours, dark for light.
TEST_F(CandidateTableTest, ReversedDarkPairsShowTheSameColours) {
    auto entry = [](int16_t fg, int16_t bg, int16_t shade) {
        // Backgrounds after the foreground's own move down one place, since that one has no
        // entries. So 3 over 4 at shade 3 is 22 * 3 + 1 + 3 * 3 + 1 = 77. The formula holds for
        // foregrounds 0 to 7 and for bg other than fg.
        int16_t offset = bg < fg ? bg : bg - 1;
        return CandidateTable[22 * fg + 1 + 3 * offset + (shade - 2)].rgb;
    };
    for (int16_t i = 0; i <= 7; ++i) {
        for (int16_t j = 0; j <= 7; ++j) {
            if (i != j) {
                EXPECT_EQ(entry(i, j, 2), entry(j, i, 4)) << i << " over " << j;
                EXPECT_EQ(entry(i, j, 3), entry(j, i, 3)) << i << " over " << j;
            }
        }
    }
}

TEST(CandidateBuild, LeavesTheSpareSlotsAloneAndRebuildsTheSameTable) {
    createTables();
    loadBasePalette();
    const ShadeCandidate marker = {{7, 7, 7}, 7, 7, 7};
    for (int16_t n = 376; n <= 400; ++n) {
        CandidateTable[n] = marker;
    }
    buildCandidates();
    auto first = CandidateTable;
    EXPECT_EQ(candidateCount, 376);
    // This build starts with candidateCount already at 376. A count carried on instead of
    // restarted would end at 752 and run over the marked slots.
    buildCandidates();
    EXPECT_EQ(candidateCount, 376);
    for (int16_t n = 0; n <= 400; ++n) {
        EXPECT_TRUE(sameCandidate(CandidateTable[n], first[n])) << "entry " << n;
        if (n >= 376) {
            EXPECT_TRUE(sameCandidate(CandidateTable[n], marker)) << "entry " << n;
        }
    }
}

} // namespace
