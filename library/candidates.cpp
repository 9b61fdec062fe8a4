#include "library/candidates.h"

#include <cstdlib>

namespace {

// One line per text attribute in ascending order, each giving blue, green, red.
constexpr std::array<std::array<int16_t, 3>, 16> basePaletteLines = {{
    {0, 0, 0},    // black
    {42, 0, 0},   // blue
    {0, 42, 0},   // green
    {42, 42, 0},  // cyan
    {0, 0, 42},   // red
    {42, 0, 42},  // magenta
    {0, 21, 42},  // brown
    {42, 42, 42}, // light grey
    {21, 21, 21}, // dark grey
    {63, 21, 21}, // light blue
    {21, 63, 21}, // light green
    {63, 63, 21}, // light cyan
    {21, 21, 63}, // light red
    {63, 21, 63}, // light magenta
    {21, 63, 63}, // yellow
    {63, 63, 63}, // white
}};

constexpr int16_t red = 0, green = 1, blue = 2;

struct MixCurve {
    int16_t middle; // the medium shade's level
    int16_t step;   // how far the dark and light shades lie from it
};

// A shade shows brighter than the mean of its two levels; how much depends on the pair.
MixCurve mixCurve(int16_t f, int16_t b) {
    bool touchesBlack = f == 0 || b == 0;
    switch (std::abs(f - b)) {
    case 21:
        if (touchesBlack) {
            return {14, 3};
        }
        return f == 21 || b == 21 ? MixCurve{33, 4} : MixCurve{54, 4};
    case 42:
        return {touchesBlack ? int16_t{28} : int16_t{46}, 8};
    default:
        return {42, 10};
    }
}

} // namespace

std::array<Colour, 16> basePalette() {
    std::array<Colour, 16> base;
    for (int16_t attribute = 0; attribute <= 15; ++attribute) {
        const auto& line = basePaletteLines[attribute];
        base[attribute][blue] = line[0];
        base[attribute][green] = line[1];
        base[attribute][red] = line[2];
    }
    return base;
}

int16_t mixChannel(int16_t fgLevel, int16_t bgLevel, int16_t shade) {
    if (fgLevel == bgLevel) {
        return fgLevel;
    }
    MixCurve curve = mixCurve(fgLevel, bgLevel);
    // The dark shade leans toward the foreground, the light shade toward the background.
    int16_t towardBackground = fgLevel < bgLevel ? curve.step : int16_t(-curve.step);
    switch (shade) {
    case darkShade:
        return curve.middle - towardBackground;
    case lightShade:
        return curve.middle + towardBackground;
    default:
        return curve.middle;
    }
}

int16_t buildCandidates(const std::array<Colour, 16>& base,
                        std::array<ShadeCandidate, candidateSlots>& into) {
    int16_t n = 0;
    for (int16_t i = 0; i <= 15; ++i) {
        into[n++] = {base[i], i, i, fullBlock};
        for (int16_t j = 0; j <= 7; ++j) {
            if (j == i) {
                continue;
            }
            for (int16_t s = darkShade; s <= lightShade; ++s) {
                Colour mixed;
                for (int16_t channel = red; channel <= blue; ++channel) {
                    mixed[channel] = mixChannel(base[i][channel], base[j][channel], s);
                }
                into[n++] = {mixed, i, j, s};
            }
        }
    }
    return n;
}
