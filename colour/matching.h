// Matching of the picture's colours to the nearest text-cell candidates.
#pragma once

#include <array>
#include <cstdint>

// For each picture colour 0..paletteLastIndex, records in ColourMatch the lowest-indexed
// candidate at the smallest city-block distance below 63. Entries above paletteLastIndex keep
// what an earlier picture left in them. Runs after buildCandidates and the colour table read.
void matchPalette();

// Every 6-bit colour, numbered red << 12 | green << 6 | blue.
inline constexpr int32_t colourNumbers = int32_t{1} << 18;
using EveryColourMatch = std::array<int16_t, colourNumbers>;

// What matchPalette records for each of the colourNumbers colours, found by matchPalette
// itself, 256 colours a table; -1 for a colour no candidate comes near enough to (none, with
// the full candidate table). Runs after buildCandidates; the picture's colour table, its last
// index and ColourMatch are left as they were.
void matchEveryColour(EveryColourMatch& into);
