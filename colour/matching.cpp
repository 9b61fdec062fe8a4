/*
 * Runs the library's matcher over the shared state's candidates and picture palette.
 */
#include "colour/matching.h"

#include "state/state.h"

void matchPalette() {
    matchColours(CandidateTable, candidateCount, GifPalette, paletteLastIndex, ColourMatch);
}
