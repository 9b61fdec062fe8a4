/*
 * Holds the table of scroll guard cases and the lookups on it. A test picks a case by name or
 * walks the whole table, and the expected centre after a number of presses is derived from the
 * recorded edges, so the two can't disagree.
 */
#include "tests/viewer/guard_cases.h"

#include <gtest/gtest.h>

#include <cstring>

// A value equal to the one before it is a refused press: from 318, {320, 320} is one move and one
// refusal.
const std::vector<GuardCase> guardCases = {
    {"80x50 zoom 0 Up at top 1, then at top 0", 0, 1, 160, 25, Edge::top, 1, {0, 0}},
    {"80x50 zoom 0 Up at top 0", 0, 1, 160, 24, Edge::top, 0, {0}},
    {"80x25 zoom 0 Up at top 1", 0, 2, 160, 25, Edge::top, 1, {1}},
    {"80x25 zoom 0 Up at top 2", 0, 2, 160, 26, Edge::top, 2, {0, 0}},
    {"zoom 2 Left at left 2", 2, 1, 121, 100, Edge::left, 2, {2}},
    {"zoom 2 Left at left 3", 2, 1, 122, 100, Edge::left, 3, {0, 0}},
    {"zoom 1 Right at right 318", 1, 1, 238, 100, Edge::right, 318, {320, 320}},
    {"zoom 0 Right at right 318", 0, 1, 278, 100, Edge::right, 318, {319, 319}},
    {"80x25 zoom 0 Down at bottom 198", 0, 2, 160, 173, Edge::bottom, 198, {200, 200}},
    {"80x50 zoom 0 Down at bottom 198", 0, 1, 160, 173, Edge::bottom, 198, {199, 199}},
    {"80x50 zoom 1 Down at bottom 197", 1, 1, 160, 147, Edge::bottom, 197, {199, 199}},
    {"80x50 zoom 1 Down at bottom 198", 1, 1, 160, 148, Edge::bottom, 198, {198}},
    {"80x25 zoom 2 Down at bottom 196", 2, 2, 160, 121, Edge::bottom, 196, {202, 202}},
    {"zoom 3 Up", 3, 1, 159, 99, Edge::top, 0, {0}},
    {"zoom 3 Down", 3, 2, 159, 99, Edge::bottom, 199, {199}},
    {"zoom 3 Left", 3, 1, 159, 99, Edge::left, 0, {0}},
    {"zoom 3 Right", 3, 1, 159, 99, Edge::right, 319, {319}},
};

const char* GuardCase::keyName() const {
    const char* const names[] = {"Up", "Down", "Left", "Right"}; // in the order of Edge
    return names[int(edge)];
}

std::array<int, 2> GuardCase::centreAfter(size_t presses) const {
    // `after` starts with the first press, hence the minus one; at() throws for more presses than
    // the case records.
    int moved = presses == 0 ? 0 : after.at(presses - 1) - before;
    bool across = edge == Edge::left || edge == Edge::right;
    // The window keeps its size, so centre and edge move equally: right edge 318 to 319 takes
    // centreX from 278 to 279.
    return {centreX + (across ? moved : 0), centreY + (across ? 0 : moved)};
}

const GuardCase& guardCase(const char* name) {
    for (const GuardCase& c : guardCases) {
        if (std::strcmp(c.name, name) == 0)
            return c;
    }
    ADD_FAILURE() << "no guard case " << name;
    // The failure is already recorded; the first case only gives the reference something valid to
    // refer to.
    return guardCases.front();
}
