#include "readgif/table.h"

#include <algorithm>

namespace readgif {

ColourTable colourTable;

namespace {

// The entries in order of red level, and their red levels in that order.
std::array<int, 256> sortedByRed;
std::array<int, 256> redOfSorted;

// Colours looked up lately and the entries found, by a hash of the colour; neighbouring areas
// of a picture often average to the same colour.
struct Lookup {
    std::uint32_t colour; // 0xRRGGBB, or past it when the slot is empty
    int entry;
};
constexpr std::uint32_t emptyLookup = 0x1000000;
constexpr int lookupBits = 10;
std::array<Lookup, 1 << lookupBits> lookups;

std::uint32_t lookupSlot(std::uint32_t colour) {
    return (colour * 2654435761u) >> (32 - lookupBits);
}

} // namespace

void loadColourTable(const GifColorType* colours, int count) {
    ColourTable& t = colourTable;
    t.count = colours != nullptr ? std::clamp(count, 0, 256) : 0;
    for (int i = 0; i < 256; ++i) {
        bool inTable = i < t.count;
        t.red[i] = inTable ? colours[i].Red : 0;
        t.green[i] = inTable ? colours[i].Green : 0;
        t.blue[i] = inTable ? colours[i].Blue : 0;
        t.packed[i] = static_cast<std::uint64_t>(t.red[i]) |
                      static_cast<std::uint64_t>(t.green[i]) << channelBits |
                      static_cast<std::uint64_t>(t.blue[i]) << 2 * channelBits;
    }
    for (int i = 0; i < t.count; ++i) {
        sortedByRed[i] = i;
    }
    std::sort(sortedByRed.begin(), sortedByRed.begin() + t.count, [](int a, int b) {
        return colourTable.red[a] < colourTable.red[b] ||
               (colourTable.red[a] == colourTable.red[b] && a < b);
    });
    for (int i = 0; i < t.count; ++i) {
        redOfSorted[i] = t.red[sortedByRed[i]];
    }
    lookups.fill(Lookup{emptyLookup, 0});
}

// The entries are searched in order of their red level outwards from the colour's, until the
// red difference alone is further than the best entry found.
int nearestEntry(int red, int green, int blue) {
    auto colour = static_cast<std::uint32_t>(red << 16 | green << 8 | blue);
    Lookup& known = lookups[lookupSlot(colour)];
    if (known.colour == colour) {
        return known.entry;
    }
    int count = colourTable.count;
    int up =
        static_cast<int>(std::lower_bound(redOfSorted.begin(), redOfSorted.begin() + count, red) -
                         redOfSorted.begin());
    int down = up - 1;
    int best = 0;
    int bestDistance = 1 << 30;
    while (up < count || down >= 0) {
        int upGap = up < count ? redOfSorted[up] - red : 256;
        int downGap = down >= 0 ? red - redOfSorted[down] : 256;
        int gap = std::min(upGap, downGap);
        if (gap * gap > bestDistance) {
            break;
        }
        int entry = upGap <= downGap ? sortedByRed[up++] : sortedByRed[down--];
        int dg = green - colourTable.green[entry];
        int db = blue - colourTable.blue[entry];
        int distance = gap * gap + dg * dg + db * db;
        if (distance < bestDistance || (distance == bestDistance && entry < best)) {
            bestDistance = distance;
            best = entry;
        }
    }
    known = Lookup{colour, best};
    return best;
}

} // namespace readgif
