#include "readgif/table.h"

#include <algorithm>

namespace readgif {

using namespace lookup;

namespace lookup {

// A cell by its rows of gapSquares, one a channel.
struct Cell {
    const uint64_t* redGaps;
    const uint64_t* greenGaps;
    const uint64_t* blueGaps;
    std::array<int, 3> low; // its lowest levels
    int side;
    bool last; // a cell of the last grid, whose list is scanned
};

} // namespace lookup

namespace {

CellList listOf(int start, int count) {
    return CellList{static_cast<uint32_t>(start) | static_cast<uint32_t>(count) << poolBits};
}

int square(int value) {
    return value * value;
}

// For each grid and each distance from a level to the lowest level of a cell's run of levels
// in a channel (-255..255, at index 255 + distance): the squared distances from the level to
// the nearest (low 32 bits) and the furthest (high 32 bits) level of the run. The three
// channels' words of an entry add up to its nearest and furthest distance from the cell,
// without carries from one half into the other.
constexpr int gapRowLength = 511;
constexpr std::array<uint64_t, gridCount* gapRowLength> gapSquares = [] {
    std::array<uint64_t, gridCount * gapRowLength> table{};
    for (int grid = 0; grid < gridCount; ++grid) {
        int side = 1 << gridShifts[static_cast<size_t>(grid)];
        for (int fromLow = -255; fromLow <= 255; ++fromLow) {
            int toHigh = side - 1 - fromLow;
            auto nearest = static_cast<uint64_t>(std::max(std::max(-fromLow, -toHigh), 0));
            auto furthest = static_cast<uint64_t>(std::max(fromLow, toHigh));
            table[static_cast<size_t>(grid * gapRowLength + 255 + fromLow)] =
                nearest * nearest | furthest * furthest << 32;
        }
    }
    return table;
}();

// A channel's row of gapSquares for a run starting at level low, indexed by level.
const uint64_t* gapsFrom(int grid, int low) {
    return &gapSquares[static_cast<size_t>(grid * gapRowLength + 255 - low)];
}

} // namespace

// Whether entry `by` is nearer than entry `beaten`, or as near and before it, to every colour
// of the cell whose lowest levels are low and which spans side levels a channel. The difference
// of their squared distances from a colour p, |by|^2 - |beaten|^2 - 2 p . (by - beaten), is
// linear in p: its largest value over the cell is at the corner taking in each channel the
// level that makes the channel's term least.
bool ColourLookup::beatsEverywhere(int by, int beaten, const std::array<int, 3>& low,
                                   int side) const {
    const ColourTable& t = table;
    std::array<int, 3> toward = {t.red[by] - t.red[beaten], t.green[by] - t.green[beaten],
                                 t.blue[by] - t.blue[beaten]};
    int most = (weights[by] >> 8) - (weights[beaten] >> 8);
    for (int c = 0; c < 3; ++c) {
        int level = toward[c] > 0 ? low[c] : low[c] + side - 1;
        most -= 2 * level * toward[c];
    }
    return most < 0 || (most == 0 && by < beaten);
}

// Drops from a list the entries that `by` beats everywhere in the cell. Each colour's nearest
// entry is beaten by none, so it stays.
int ColourLookup::dropBeaten(uint8_t* list, int count, int by, const std::array<int, 3>& low,
                             int side) const {
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        int entry = list[i];
        list[kept] = static_cast<uint8_t>(entry);
        kept += beatsEverywhere(by, entry, low, side) ? 0 : 1;
    }
    return kept;
}

// Keeps, of the entries from (in index order), those that some colour of the cell may have
// as its nearest: every colour of the cell is within the least furthest distance of one
// entry, so an entry whose nearest distance is beyond it is never the nearest. Counts and
// places are kept in locals, since stores into the pool may alias any member.
CellList ColourLookup::makeList(const Cell& cell, CellList from) {
    const ColourTable& t = table;
    const uint8_t* entries = &pool[from.start()];
    int count = static_cast<int>(from.count());
    std::array<uint32_t, 256> nearest;
    uint32_t bound = ~uint32_t{0};
    int closest = entries[0]; // the entry whose furthest distance is the bound
    for (int i = 0; i < count; ++i) {
        int entry = entries[i];
        uint64_t gaps = cell.redGaps[t.red[entry]] + cell.greenGaps[t.green[entry]] +
                        cell.blueGaps[t.blue[entry]];
        nearest[i] = static_cast<uint32_t>(gaps);
        auto furthest = static_cast<uint32_t>(gaps >> 32);
        closest = furthest < bound ? entry : closest;
        bound = std::min(bound, furthest);
    }
    int used = poolUsed;
    if (used + count > poolSize) {
        return from;
    }
    uint8_t* kept = &pool[used];
    int keptCount = 0;
    for (int i = 0; i < count; ++i) {
        kept[keptCount] = entries[i];
        keptCount += nearest[i] <= bound ? 1 : 0;
    }
    // A long list of the last grid is scanned for every colour of its cell: worth a closer
    // look, by the entry nearest to the cell's far corners, which beats most of the others.
    if (cell.last && keptCount > 4) {
        keptCount = dropBeaten(kept, keptCount, closest, cell.low, cell.side);
    }
    poolUsed = used + keptCount;
    return listOf(used, keptCount);
}

// Makes the lists of the cells holding the colour that are not made yet, from the largest
// cell down, and gives the smallest cell's.
CellList ColourLookup::makeLists(int red, int green, int blue) {
    CellList around = listOf(0, table.count);
    int cellStart = 0;
    for (int grid = 0; grid < gridCount; ++grid) {
        int shift = gridShifts[static_cast<size_t>(grid)];
        CellList& list = cells[static_cast<size_t>(cellStart + cellIndex(red, green, blue, shift))];
        if (!list.built()) {
            std::array<int, 3> low = {red >> shift << shift, green >> shift << shift,
                                      blue >> shift << shift};
            Cell cell{gapsFrom(grid, low[0]),
                      gapsFrom(grid, low[1]),
                      gapsFrom(grid, low[2]),
                      low,
                      1 << shift,
                      grid == gridCount - 1};
            list = makeList(cell, around);
            cellsMade = true;
        }
        around = list;
        cellStart += cellsIn(shift);
    }
    return around;
}

int ColourLookup::nearestAfterMaking(int red, int green, int blue) {
    return nearestIn(makeLists(red, green, blue), red, green, blue);
}

void ColourLookup::load(const GifColorType* colours, int count) {
    ColourTable& t = table;
    t.count = colours != nullptr ? std::clamp(count, 0, 256) : 0;
    for (int i = 0; i < 256; ++i) {
        bool inTable = i < t.count;
        t.red[i] = inTable ? colours[i].Red : 0;
        t.green[i] = inTable ? colours[i].Green : 0;
        t.blue[i] = inTable ? colours[i].Blue : 0;
        t.packed[i] = static_cast<uint64_t>(t.red[i]) |
                      static_cast<uint64_t>(t.green[i]) << channelBits |
                      static_cast<uint64_t>(t.blue[i]) << 2 * channelBits;
        pool[i] = static_cast<uint8_t>(i);
        spreadLevels[i] = static_cast<uint64_t>(t.red[i]) |
                          static_cast<uint64_t>(t.green[i]) << spreadBits |
                          static_cast<uint64_t>(t.blue[i]) << 2 * spreadBits;
        weights[i] = (square(t.red[i]) + square(t.green[i]) + square(t.blue[i])) * 256 + i;
    }
    poolUsed = 256;
    if (cellsMade) { // they start cleared
        cells.fill(CellList{0});
        cellsMade = false;
    }
}

} // namespace readgif
