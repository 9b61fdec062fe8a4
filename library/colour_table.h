// The candidate of every 6-bit colour at hand, for pictures of more colours than are worth
// matching one by one.
#pragma once

#include "library/matching.h"

// matchEveryColour's table. It is made when the program is built, by the program's own
// matching (make_colour_table), so it cannot disagree with it. A build with
// TG_COLOUR_TABLE_AT_START (the web page, which would otherwise carry its 512 KB) makes it with
// matchEveryColour on the first call instead.
const EveryColourMatch& everyColourMatch();

// What matchColours records for colours 0..lastIndex of palette, given `candidates`, the full
// table of the text colours' candidates (as buildCandidates makes it from basePalette()): each
// colour looked up in everyColourMatch(), or matched by matchColours when some colour lies
// outside the table's 0..63. Entries above lastIndex keep what they held.
void lookUpColours(const std::array<ShadeCandidate, candidateSlots>& candidates, int16_t count,
                   const std::array<Colour, 256>& palette, int16_t lastIndex,
                   std::array<int16_t, 256>& matches);

// The table as the build made it (absent from a build that makes it at start).
extern const EveryColourMatch builtColourMatch;
