// The interactive program's text colours and candidates, in its own tables: the library's
// (library/candidates.h) on its lasting state.
#pragma once

#include "library/candidates.h"

// Fills BasePalette with the 16 text colours; done once at start-up.
void loadBasePalette();

// The candidates of BasePalette into CandidateTable, candidateCount set.
void buildCandidates();
