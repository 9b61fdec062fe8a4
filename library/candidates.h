// The 16 text colours and the table of text-cell candidates: every foreground, background and
// block character the ANSI picture uses, each with the colour such a cell is estimated to show.
#pragma once

#include "library/values.h"

#include <array>
#include <cstdint>

// The 16 text colours, in attribute order.
std::array<Colour, 16> basePalette();

// Fills entries 0..375 of `into` from the 16 text colours `base` and gives their count, 376.
// The generation order fixes each entry's index, which decides ties when matching.
int16_t buildCandidates(const std::array<Colour, 16>& base,
                        std::array<ShadeCandidate, candidateSlots>& into);
