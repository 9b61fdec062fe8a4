/*
 * Turns each palette colour into a candidate index with one read from a table indexed by the whole
 * 6-bit colour. The table is linked in or filled once on first use, and a used colour outside its
 * range sends the whole palette to matchColours instead.
 */
#include "library/colour_table.h"

#ifdef TG_COLOUR_TABLE_AT_START

const EveryColourMatch& everyColourMatch() {
    static EveryColourMatch table;
    static const bool made = (matchEveryColour(table), true);
    (void)made;
    return table;
}

#else

const EveryColourMatch& everyColourMatch() {
    return builtColourMatch;
}

#endif

void lookUpColours(const std::array<ShadeCandidate, candidateSlots>& candidates, int16_t count,
                   const std::array<Colour, 256>& palette, int16_t lastIndex,
                   std::array<int16_t, 256>& matches) {
    for (int16_t k = 0; k <= lastIndex; ++k) {
        for (int16_t level : palette[size_t(k)]) {
            if (level < 0 || level > 63) {
                matchColours(candidates, count, palette, lastIndex, matches);
                return;
            }
        }
    }
    const EveryColourMatch& every = everyColourMatch();
    for (int16_t k = 0; k <= lastIndex; ++k) {
        const Colour& colour = palette[size_t(k)];
        // Six bits a channel: {1, 2, 3} reads entry 4096 + 128 + 3 = 4227.
        int16_t candidate = every[size_t(colour[0] << 12 | colour[1] << 6 | colour[2])];
        if (candidate >= 0)
            matches[size_t(k)] = candidate;
    }
}
