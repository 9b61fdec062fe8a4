// Matching of the picture's colours to the nearest text-cell candidates.
#pragma once

// For each picture colour 0..paletteLastIndex, records in ColourMatch the lowest-indexed
// candidate at the smallest city-block distance below 63. Entries above paletteLastIndex keep
// what an earlier picture left in them. Runs after buildCandidates and the colour table read.
void matchPalette();
