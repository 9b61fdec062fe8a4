/*
 * Fills the shared base palette first, then derives the candidate table and its count from it.
 */
#include "colour/candidates.h"

#include "state/state.h"

void loadBasePalette() {
    BasePalette = basePalette();
}

void buildCandidates() {
    candidateCount = buildCandidates(BasePalette, CandidateTable);
}
