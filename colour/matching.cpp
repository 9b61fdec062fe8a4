#include "colour/matching.h"

#include "state/state.h"

#include <cstdlib>

namespace {

// A candidate must come closer than this to be taken; with the full candidate table every
// colour has one within 28.
constexpr int16_t matchLimit = 63;

void matchColour(int16_t k) {
    const int16_t red = GifPalette[k][0], green = GifPalette[k][1], blue = GifPalette[k][2];
    const ShadeCandidate* candidates = CandidateTable.data();
    int16_t best = matchLimit;
    for (int16_t c = 0; c < candidateCount; ++c) {
        const int16_t* rgb = candidates[c].rgb.data();
        // Strict comparisons keep the earliest of equally near candidates; a partial sum that
        // already reaches the best cannot win, so the rest of it is skipped.
        int16_t d = int16_t(std::abs(rgb[0] - red));
        if (d >= best) {
            continue;
        }
        d = int16_t(d + std::abs(rgb[1] - green));
        if (d >= best) {
            continue;
        }
        d = int16_t(d + std::abs(rgb[2] - blue));
        if (d >= best) {
            continue;
        }
        ColourMatch[k] = c;
        best = d;
        if (d == 0) {
            return;
        }
    }
}

} // namespace

void matchPalette() {
    for (int16_t k = 0; k <= paletteLastIndex; ++k) {
        matchColour(k);
    }
}
