#include "library/matching.h"

#include "library/candidates.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A candidate must come closer than this to be taken; with the full candidate table every
// colour has one within 28.
constexpr int16_t matchLimit = 63;
constexpr int16_t levels = 64;

// The candidates in a grid of cells 8 levels of red by 8 of green, in index order within a
// cell. A colour's search looks at its own cell, then at rings of cells around it, nearest
// first, and stops at the ring too far to hold a winner: it looks at the few candidates near
// the colour, not at the whole table.
constexpr int16_t cellLevels = 8;
constexpr int16_t cellsASide = levels / cellLevels;

struct CandidateGrid {
    const ShadeCandidate* candidates;
    // Cell n holds order[start[n]] to order[start[n + 1] - 1].
    std::array<int16_t, cellsASide * cellsASide + 1> start{};
    std::array<int16_t, candidateSlots> order{};
};

int16_t cellOf(int16_t level) {
    if (level < 0)
        return 0;
    return level >= levels ? int16_t(cellsASide - 1) : int16_t(level / cellLevels);
}

int16_t cellNumber(const Colour& rgb) {
    return int16_t(cellOf(rgb[0]) * cellsASide + cellOf(rgb[1]));
}

void fillGrid(CandidateGrid& grid, const ShadeCandidate* candidates, int16_t count) {
    grid.candidates = candidates;
    std::array<int16_t, cellsASide * cellsASide + 1> next{};
    for (int16_t c = 0; c < count; ++c)
        ++next[size_t(cellNumber(candidates[c].rgb) + 1)];
    for (size_t n = 1; n < next.size(); ++n)
        next[n] = int16_t(next[n] + next[n - 1]);
    grid.start = next;
    for (int16_t c = 0; c < count; ++c) {
        int16_t& at = next[size_t(cellNumber(candidates[c].rgb))];
        grid.order[size_t(at)] = c;
        at = int16_t(at + 1);
    }
}

// How far a level is from the levels of a cell along one axis.
int16_t gapToCell(int16_t level, int16_t cell) {
    int16_t low = int16_t(cell * cellLevels), high = int16_t(low + cellLevels - 1);
    return level < low ? int16_t(low - level) : level > high ? int16_t(level - high) : int16_t(0);
}

// The nearest candidate so far and its distance. Of equally near candidates the lowest index
// wins, whatever order they are looked at in.
struct Nearest {
    int16_t candidate = -1;
    int16_t distance = matchLimit;

    // The distance below which candidate c would be taken.
    int16_t limitFor(int16_t c) const {
        return candidate >= 0 && c < candidate ? int16_t(distance + 1) : distance;
    }
    // The distance below which some candidate could still be taken.
    int16_t loosestLimit() const { return candidate >= 0 ? int16_t(distance + 1) : distance; }
};

void considerCell(const CandidateGrid& grid, int16_t cell, const Colour& colour, Nearest& nearest) {
    const ShadeCandidate* candidates = grid.candidates;
    for (int16_t i = grid.start[size_t(cell)]; i < grid.start[size_t(cell + 1)]; ++i) {
        int16_t c = grid.order[size_t(i)];
        const int16_t* rgb = candidates[c].rgb.data();
        int16_t limit = nearest.limitFor(c);
        // A partial sum that already reaches the limit cannot win: the rest of it is skipped.
        int16_t d = int16_t(std::abs(rgb[0] - colour[0]));
        if (d >= limit)
            continue;
        d = int16_t(d + std::abs(rgb[1] - colour[1]));
        if (d >= limit)
            continue;
        d = int16_t(d + std::abs(rgb[2] - colour[2]));
        if (d >= limit)
            continue;
        nearest = {c, d};
    }
}

// The cell is looked at unless it is too far from the colour for any candidate in it to win.
void considerCellAt(const CandidateGrid& grid, int16_t red, int16_t green, const Colour& colour,
                    Nearest& nearest) {
    if (red < 0 || red >= cellsASide || green < 0 || green >= cellsASide)
        return;
    int16_t gap = int16_t(gapToCell(colour[0], red) + gapToCell(colour[1], green));
    if (gap >= nearest.loosestLimit())
        return;
    considerCell(grid, int16_t(red * cellsASide + green), colour, nearest);
}

void matchColour(const CandidateGrid& grid, const Colour& colour, int16_t& match) {
    int16_t red = cellOf(colour[0]), green = cellOf(colour[1]);
    Nearest nearest;
    for (int16_t ring = 0; ring < cellsASide; ++ring) {
        // Every cell of ring `ring` is at least this far away along red or green.
        int16_t ringGap = ring == 0 ? int16_t(0) : int16_t(cellLevels * (ring - 1) + 1);
        if (ringGap >= nearest.loosestLimit())
            break;
        for (int16_t r = int16_t(red - ring); r <= red + ring; ++r) {
            if (r == red - ring || r == red + ring) {
                for (int16_t g = int16_t(green - ring); g <= green + ring; ++g)
                    considerCellAt(grid, r, g, colour, nearest);
            } else {
                considerCellAt(grid, r, int16_t(green - ring), colour, nearest);
                considerCellAt(grid, r, int16_t(green + ring), colour, nearest);
            }
        }
    }
    if (nearest.candidate >= 0)
        match = nearest.candidate;
}

} // namespace

void matchColours(const std::array<ShadeCandidate, candidateSlots>& candidates, int16_t count,
                  const std::array<Colour, 256>& palette, int16_t lastIndex,
                  std::array<int16_t, 256>& matches) {
    CandidateGrid grid;
    fillGrid(grid, candidates.data(), count);
    for (int16_t k = 0; k <= lastIndex; ++k)
        matchColour(grid, palette[size_t(k)], matches[size_t(k)]);
}

void matchEveryColour(EveryColourMatch& into) {
    std::array<ShadeCandidate, candidateSlots> candidates{};
    int16_t count = buildCandidates(basePalette(), candidates);
    std::array<Colour, 256> palette;
    std::array<int16_t, 256> matches;
    for (int32_t first = 0; first < colourNumbers; first += 256) {
        for (int32_t k = 0; k < 256; ++k) {
            int32_t v = first + k;
            palette[size_t(k)] = {int16_t(v >> 12), int16_t(v >> 6 & 63), int16_t(v & 63)};
        }
        matches.fill(-1);
        matchColours(candidates, count, palette, 255, matches);
        std::copy(matches.begin(), matches.end(), into.begin() + first);
    }
}
