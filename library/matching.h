// Matching of the picture's colours to the nearest text-cell candidates.
#pragma once

#include "library/values.h"

#include <array>
#include <cstdint>

// For each colour 0..lastIndex of palette, records in matches the lowest-indexed of the
// first `count` candidates at the smallest city-block distance below 63. Entries above
// lastIndex keep what they held.
void matchColours(const std::array<ShadeCandidate, candidateSlots>& candidates, int16_t count,
                  const std::array<Colour, 256>& palette, int16_t lastIndex,
                  std::array<int16_t, 256>& matches);

// Every 6-bit colour, numbered red << 12 | green << 6 | blue.
inline constexpr int32_t colourNumbers = int32_t{1} << 18;
using EveryColourMatch = std::array<int16_t, colourNumbers>;

// What matchPalette records for each of the colourNumbers colours, found by the same matching
// of the full candidate table (built here from the text colours), 256 colours a table; -1 for a
// colour no candidate comes near enough to (none, with the full table). Touches no program
// state.
void matchEveryColour(EveryColourMatch& into);
