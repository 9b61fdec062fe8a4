// The first image's colour table as the averaging of a picture brought down uses it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include <gif_lib.h>

namespace readgif {

// Colours are summed packed: red, green and blue in 21-bit fields of one 64-bit word, which
// hold the sum of up to packedRunLimit pixels.
constexpr int channelBits = 21;
constexpr uint64_t channelMask = (uint64_t{1} << channelBits) - 1;
constexpr int packedRunLimit = static_cast<int>(channelMask / 255);

struct ColourTable {
    int count; // 0 when the file has no table
    // Levels 0..255 of each entry; entries past the table are black.
    std::array<int, 256> red;
    std::array<int, 256> green;
    std::array<int, 256> blue;
    std::array<uint64_t, 256> packed;
};

// The nearest entry is looked up in grids over RGB space, built as colours come: each cell
// keeps the entries that can be nearest to some colour in it, in index order, so scanning them
// gives the full scan's answer, ties to the lowest index included. The grids go from cells of
// 64 levels a channel down to cells of 8. The scan of a made cell's list, which nearly every
// lookup is, is inline here, since it runs for every pixel of a picture brought down.
namespace lookup {

constexpr std::array<int, 4> gridShifts = {6, 5, 4, 3};
constexpr int gridCount = static_cast<int>(gridShifts.size());

constexpr int cellsIn(int shift) {
    int side = 256 >> shift;
    return side * side * side;
}

// The grids one behind the other, from the largest cells.
constexpr int gridStart(int grid) {
    int start = 0;
    for (int g = 0; g < grid; ++g) {
        start += cellsIn(gridShifts[g]);
    }
    return start;
}

constexpr int poolBits = 18;
constexpr int poolSize = 1 << poolBits;

// A cell's list: where it starts in the pool and, above that, how many entries it holds;
// 0 until it is made, since a made list holds at least one entry.
struct CellList {
    uint32_t word;
    uint32_t start() const { return word & (poolSize - 1); }
    uint32_t count() const { return word >> poolBits; }
    bool built() const { return word != 0; }
};

// For the scan, each entry is kept as a spread word and a weight. The spread word holds the
// levels 18 bits apart (red at bit 0, green at 18, blue at 36) and the colour looked up is
// spread the other way round (blue at 0, green at 18, red at 36): in their 64-bit product,
// bits 36..53 are exactly the sum of the three products of levels, since each of the lower
// terms stays below 2^36 and no term reaches past 2^18 within its field. The squared distance
// less the colour's own squared length is then |entry|^2 - 2 (entry . colour), and the weight
// holds |entry|^2 * 256 + index, so the least of weight - 512 (entry . colour) is the nearest
// entry with the lowest index among equals, found by one multiplication an entry.
constexpr int spreadBits = 18;
constexpr uint64_t twiceDotMask = ((uint64_t{1} << spreadBits) - 1) << 9;

inline uint64_t spreadColour(int red, int green, int blue) {
    return static_cast<uint64_t>(blue) | static_cast<uint64_t>(green) << spreadBits |
           static_cast<uint64_t>(red) << 2 * spreadBits;
}

inline int cellIndex(int red, int green, int blue, int shift) {
    int side = 256 >> shift;
    return ((red >> shift) * side + (green >> shift)) * side + (blue >> shift);
}

struct Cell;

} // namespace lookup

// A colour table and the lists of its lookup: one a decoding, kept with the decoder's drawing
// state. All zero is its state before the first load (see Drawing::make).
class ColourLookup {
  public:
    ColourTable table;

    // colours may be null (no table).
    void load(const GifColorType* colours, int count);

    // The first entry of the table closest to the colour in RGB; the table must have entries.
    [[gnu::always_inline]] int nearest(int red, int green, int blue) {
        using namespace lookup;
        CellList list =
            cells[gridStart(gridCount - 1) + cellIndex(red, green, blue, gridShifts.back())];
        return list.built() ? nearestIn(list, red, green, blue)
                            : nearestAfterMaking(red, green, blue);
    }

  private:
    // An entry's key for the colour: weight - 512 (entry . colour).
    [[gnu::always_inline]] int32_t keyOf(int entry, uint64_t colour) const {
        using namespace lookup;
        return weights[entry] -
               static_cast<int32_t>(spreadLevels[entry] * colour >> 27 & twiceDotMask);
    }

    // The first entry of the list nearest to the colour; two entries a step.
    [[gnu::always_inline]] int nearestIn(lookup::CellList list, int red, int green,
                                         int blue) const {
        const uint8_t* entries = &pool[list.start()];
        if (list.count() == 1) {
            return entries[0];
        }
        uint64_t colour = lookup::spreadColour(red, green, blue);
        const uint8_t* end = entries + list.count();
        int32_t best = keyOf(entries[0], colour);
        int32_t other = keyOf(entries[1], colour);
        for (entries += 2; end - entries >= 2; entries += 2) {
            best = std::min(best, keyOf(entries[0], colour));
            other = std::min(other, keyOf(entries[1], colour));
        }
        if (entries < end) {
            best = std::min(best, keyOf(entries[0], colour));
        }
        return std::min(best, other) & 0xff;
    }

    // Makes the lists of the colour's cells that are not made yet, then scans its own: kept out
    // of the way of the lookups that find their cell made, which are nearly all.
    [[gnu::noinline]] int nearestAfterMaking(int red, int green, int blue);
    lookup::CellList makeLists(int red, int green, int blue);
    lookup::CellList makeList(const lookup::Cell& cell, lookup::CellList from);
    bool beatsEverywhere(int by, int beaten, const std::array<int, 3>& low, int side) const;
    int dropBeaten(uint8_t* list, int count, int by, const std::array<int, 3>& low, int side) const;

    std::array<uint8_t, lookup::poolSize> pool; // the lists' entries, one after another
    std::array<lookup::CellList, lookup::gridStart(lookup::gridCount)> cells;
    std::array<uint64_t, 256> spreadLevels;
    std::array<int32_t, 256> weights;
    // Each cell's list is made from the list of the cell around it in the grid above, so a list
    // is made from a few entries only. The lists follow one another in the pool, behind the
    // whole table in index order, which a cell takes when the pool is full; lists are bounded by
    // the pool, never by the picture.
    int poolUsed;
    bool cellsMade; // some list is made: the cells need clearing for the next table
};

} // namespace readgif
