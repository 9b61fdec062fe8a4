// The interactive program's matching of its picture's colours, in its own tables: the
// library's (library/matching.h) on its lasting state.
#pragma once

#include "library/matching.h"

// For each picture colour 0..paletteLastIndex, records in ColourMatch the lowest-indexed
// candidate at the smallest city-block distance below 63. Entries above paletteLastIndex keep
// what an earlier picture left in them. Runs after buildCandidates and the colour table read.
void matchPalette();
