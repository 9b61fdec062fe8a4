#include "colour_fixture.h"
#include "library/colour_table.h"

#include <memory>
#include <random>

namespace {

using ColourTable = ColourModel;

Colour numberedColour(int32_t v) {
    return {int16_t(v >> 12), int16_t((v >> 6) & 63), int16_t(v & 63)};
}

// The table the build made must be what the matching gives today, for every colour. The
// colours go into the picture's table from the highest number down, so that each table of 256
// mixes colours otherwise than the table's own making did, and a channel taken for another
// would show.
TEST_F(ColourTable, EveryEntryIsWhatMatchPaletteGives) {
    const EveryColourMatch& table = everyColourMatch();
    paletteLastIndex = 255;
    for (int32_t last = colourNumbers - 1; last >= 0; last -= 256) {
        for (int32_t k = 0; k < 256; ++k)
            GifPalette[size_t(k)] = numberedColour(last - k);
        ColourMatch.fill(-1);
        matchPalette();
        for (int32_t k = 0; k < 256; ++k) {
            int32_t v = last - k;
            ASSERT_NE(ColourMatch[size_t(k)], -1) << "colour " << v << " matched nothing";
            ASSERT_EQ(table[size_t(v)], ColourMatch[size_t(k)])
                << "colour (" << (v >> 12) << ", " << (v >> 6 & 63) << ", " << (v & 63) << ")";
        }
    }
}

// A build that makes the table at start makes it between a picture's reading and its
// matching: the picture's colours, their count and their matches must come through untouched.
TEST_F(ColourTable, MakingItLeavesThePicturesTableAsItWas) {
    paletteLastIndex = 2;
    for (int16_t k = 0; k <= 255; ++k) {
        GifPalette[size_t(k)] = {int16_t(k % 64), int16_t(k / 4), int16_t(63 - k % 64)};
        ColourMatch[size_t(k)] = int16_t(400 - k);
    }
    const auto palette = GifPalette;
    const auto matches = ColourMatch;
    auto made = std::make_unique<EveryColourMatch>();
    matchEveryColour(*made);
    EXPECT_EQ(paletteLastIndex, 2);
    EXPECT_EQ(GifPalette, palette);
    EXPECT_EQ(ColourMatch, matches);
    EXPECT_EQ(*made, everyColourMatch());
}

// Looking a table's colours up must give what matching them gives, whatever the table holds:
// each case a table of colours and its last index, with the reason it is there.
TEST(LookUpColours, GivesWhatMatchingGives) {
    std::array<ShadeCandidate, candidateSlots> candidates{};
    int16_t count = buildCandidates(basePalette(), candidates);
    std::mt19937 random(25);
    auto anyLevel = [&] { return int16_t(random() % 64); };
    struct Case {
        const char* reason;
        int16_t lastIndex;
        std::array<Colour, 256> palette;
    };
    std::vector<Case> cases;
    Case full{"256 colours anywhere", 255, {}};
    for (Colour& c : full.palette)
        c = {anyLevel(), anyLevel(), anyLevel()};
    cases.push_back(full);
    Case few{"a few colours: the entries above the last keep what they held", 3, full.palette};
    cases.push_back(few);
    Case corners{"the corners of the cube and their neighbours", 15, {}};
    for (int16_t k = 0; k < 16; ++k)
        corners.palette[size_t(k)] = {int16_t(k & 1 ? 63 - (k >> 3) : k >> 3),
                                      int16_t(k & 2 ? 63 : 0), int16_t(k & 4 ? 63 : 1)};
    cases.push_back(corners);
    Case outside{"a level outside 0..63, which the table does not hold", 7, full.palette};
    outside.palette[5] = {70, -3, 20};
    cases.push_back(outside);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        std::array<int16_t, 256> matched;
        matched.fill(-7);
        std::array<int16_t, 256> lookedUp = matched;
        matchColours(candidates, count, c.palette, c.lastIndex, matched);
        lookUpColours(candidates, count, c.palette, c.lastIndex, lookedUp);
        EXPECT_EQ(lookedUp, matched);
    }
}

} // namespace
