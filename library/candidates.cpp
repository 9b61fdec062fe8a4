#include "library/candidates.h"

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
