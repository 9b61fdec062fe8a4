#include "colour/matching.h"
#include "colour_fixture.h"

#include <algorithm>
#include <random>
#include <vector>

namespace {

using MatchPalette = ColourModel;

TEST_F(MatchPalette, ListedColoursGetTheirCandidates) {
    struct Case {
        Colour colour;
        int16_t candidate;
        int16_t distance;
    };
    const Case cases[] = {
        {{0, 0, 42}, 22, 0},  {{28, 28, 28}, 20, 0}, {{63, 63, 63}, 351, 0}, {{0, 0, 0}, 0, 0},
        {{0, 0, 20}, 1, 0},   {{0, 0, 10}, 0, 10},   {{31, 31, 31}, 354, 3}, {{10, 10, 10}, 179, 3},
        {{0, 7, 63}, 22, 28}, {{0, 63, 7}, 44, 28},
    };
    paletteLastIndex = std::size(cases) - 1;
    for (size_t k = 0; k < std::size(cases); ++k) {
        GifPalette[k] = cases[k].colour;
    }
    matchPalette();
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        EXPECT_EQ(ColourMatch[k], c.candidate)
            << "colour (" << c.colour[0] << ", " << c.colour[1] << ", " << c.colour[2] << ")";
        EXPECT_EQ(distance(CandidateTable[ColourMatch[k]].rgb, c.colour), c.distance);
    }
}

constexpr int32_t colourCount = 64 * 64 * 64;
constexpr int16_t farthestMatch = 28;

int32_t colourNumber(int16_t r, int16_t g, int16_t b) {
    return (r * 64 + g) * 64 + b;
}
Colour numberedColour(int32_t v) {
    return {int16_t(v >> 12), int16_t((v >> 6) & 63), int16_t(v & 63)};
}

// For every colour, the candidates within farthestMatch of it, found by walking the ball of
// that radius around each candidate: the smallest distance, the first candidate at it and how
// many candidates share it. A colour that no ball reaches keeps first = -1.
struct NearestCandidates {
    std::vector<int16_t> distance = std::vector<int16_t>(colourCount, farthestMatch + 1);
    std::vector<int16_t> first = std::vector<int16_t>(colourCount, -1);
    std::vector<int16_t> count = std::vector<int16_t>(colourCount, 0);

    void reach(int32_t v, int16_t d, int16_t c) {
        if (d < distance[v]) {
            distance[v] = d;
            first[v] = c;
            count[v] = 1;
        } else if (d == distance[v]) {
            ++count[v];
        }
    }
};

NearestCandidates nearestCandidates() {
    NearestCandidates nearest;
    for (int16_t c = 0; c < 376; ++c) {
        const auto [r, g, b] = CandidateTable[c].rgb;
        for (int16_t pr = std::max(0, r - farthestMatch); pr <= std::min(63, r + farthestMatch);
             ++pr) {
            int16_t leftG = farthestMatch - std::abs(pr - r);
            for (int16_t pg = std::max(0, g - leftG); pg <= std::min(63, g + leftG); ++pg) {
                int16_t leftB = leftG - std::abs(pg - g);
                for (int16_t pb = std::max(0, b - leftB); pb <= std::min(63, b + leftB); ++pb) {
                    int16_t d = farthestMatch - leftB + std::abs(pb - b);
                    nearest.reach(colourNumber(pr, pg, pb), d, c);
                }
            }
        }
    }
    return nearest;
}

// Every 6-bit colour, 256 at a time as a full colour table.
TEST_F(MatchPalette, EveryColourGetsTheFirstOfItsNearestCandidates) {
    NearestCandidates nearest = nearestCandidates();
    paletteLastIndex = 255;
    int16_t farthest = 0;
    int32_t tied = 0;
    for (int32_t batch = 0; batch < colourCount / 256; ++batch) {
        for (int16_t k = 0; k <= 255; ++k) {
            GifPalette[k] = numberedColour(batch * 256 + k);
        }
        matchPalette();
        for (int16_t k = 0; k <= 255; ++k) {
            int32_t v = batch * 256 + k;
            ASSERT_NE(nearest.first[v], -1) << "no candidate within 28 of colour " << v;
            ASSERT_EQ(ColourMatch[k], nearest.first[v])
                << "colour (" << GifPalette[k][0] << ", " << GifPalette[k][1] << ", "
                << GifPalette[k][2] << ")";
            farthest = std::max(farthest, nearest.distance[v]);
            tied += nearest.count[v] >= 2;
        }
    }
    EXPECT_EQ(farthest, 28);
    EXPECT_EQ(tied, 86198);
}

TEST_F(MatchPalette, WritesOnlyTheEntriesOfThePicturesColours) {
    ColourMatch.fill(300);
    paletteLastIndex = 1;
    GifPalette[0] = {0, 0, 42};
    GifPalette[1] = {63, 63, 63};
    GifPalette[2] = {0, 0, 0};
    matchPalette();
    EXPECT_EQ(ColourMatch[0], 22);
    EXPECT_EQ(ColourMatch[1], 351);
    for (int k = 2; k <= 255; ++k) {
        ASSERT_EQ(ColourMatch[k], 300) << "entry " << k;
    }
}

TEST_F(MatchPalette, MatchingTheSameTableAgainChangesNothing) {
    paletteLastIndex = 255;
    for (int16_t k = 0; k <= 255; ++k) {
        GifPalette[k] = {int16_t(k % 64), int16_t((k * 7) % 64), int16_t((k * 13 + 5) % 64)};
    }
    matchPalette();
    auto first = ColourMatch;
    matchPalette();
    EXPECT_EQ(ColourMatch, first);
}

// Tables unlike the full one, looked up in any order: random sizes, clusters of close and
// equal candidates (ties), colours anywhere. Each entry must be the plain scan's answer: the
// lowest index at the smallest distance below 63, or the entry as it was.
TEST_F(MatchPalette, RandomTablesGetThePlainScansAnswer) {
    std::mt19937 random(13);
    auto level = [&](int spread, int around) {
        return int16_t(std::clamp(around + int(random() % (2 * spread + 1)) - spread, 0, 63));
    };
    for (int table = 0; table < 300; ++table) {
        candidateCount = int16_t(1 + random() % 376);
        int spread = table % 3 == 0 ? 2 : 31; // clustered or spread over the space
        Colour centre = {level(31, 31), level(31, 31), level(31, 31)};
        for (int16_t c = 0; c < candidateCount; ++c) {
            Colour& rgb = CandidateTable[size_t(c)].rgb;
            rgb = {level(spread, centre[0]), level(spread, centre[1]), level(spread, centre[2])};
            if (c > 0 && random() % 4 == 0)
                rgb = CandidateTable[random() % size_t(c)].rgb; // an equal one, later
        }
        paletteLastIndex = 255;
        for (Colour& colour : GifPalette)
            colour = {level(31, 31), level(31, 31), level(31, 31)};
        ColourMatch.fill(-1);
        matchPalette();
        for (int16_t k = 0; k <= 255; ++k) {
            int16_t expected = -1, best = 63;
            for (int16_t c = 0; c < candidateCount; ++c) {
                int16_t d = distance(CandidateTable[size_t(c)].rgb, GifPalette[size_t(k)]);
                if (d < best)
                    expected = c, best = d;
            }
            ASSERT_EQ(ColourMatch[size_t(k)], expected)
                << "table " << table << ", colour (" << GifPalette[size_t(k)][0] << ", "
                << GifPalette[size_t(k)][1] << ", " << GifPalette[size_t(k)][2] << ")";
        }
    }
}

// A candidate is taken only when it comes closer than 63; otherwise the entry keeps its value.
TEST_F(MatchPalette, TakesOnlyCandidatesCloserThanSixtyThree) {
    for (int16_t c = 0; c < 376; ++c) {
        CandidateTable[c].rgb = {63, 63, 63};
    }
    CandidateTable[200].rgb = {63, 0, 0}; // distance 63 from black
    CandidateTable[300].rgb = {0, 62, 0}; // distance 62 from black
    ColourMatch.fill(7);
    paletteLastIndex = 1;
    GifPalette[0] = {0, 0, 0};
    GifPalette[1] = {0, 0, 1}; // 63 from both
    matchPalette();
    EXPECT_EQ(ColourMatch[0], 300);
    EXPECT_EQ(ColourMatch[1], 7);
}

} // namespace
