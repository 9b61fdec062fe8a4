// The colour model's tables as start-up and a picture load leave them.
#pragma once

#include "colour/candidates.h"
#include "colour/matching.h"
#include "state/state.h"

#include <gtest/gtest.h>

#include <cstdlib>

// GoogleTest makes a new fixture and runs SetUp before each test, so changes one test makes to the
// candidates do not reach the next. A derived SetUp has to call this one first.
class ColourModel : public ::testing::Test {
  protected:
    void SetUp() override {
        createTables();
        loadBasePalette();
        buildCandidates();
    }
};

// The sum of the three channel differences: {31, 31, 31} and {32, 32, 32} are 3 apart.
inline int16_t distance(const Colour& a, const Colour& b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

inline bool sameCandidate(const ShadeCandidate& a, const ShadeCandidate& b) {
    return a.rgb == b.rgb && a.foreground == b.foreground && a.background == b.background &&
           a.shade == b.shade;
}
