// The nearest-entry lookup that a picture brought down uses, against a plain scan of the whole
// table: the same entry for every colour, the lowest index where entries are equally near.
#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "readgif/table.h"

namespace {

using Table = std::vector<GifColorType>;

int fullScan(const Table& table, int red, int green, int blue) {
    int best = 0;
    int bestDistance = 1 << 30;
    for (int i = 0; i < static_cast<int>(table.size()); ++i) {
        int dr = red - table[i].Red;
        int dg = green - table[i].Green;
        int db = blue - table[i].Blue;
        int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

GifColorType colour(int red, int green, int blue) {
    return GifColorType{static_cast<GifByteType>(red), static_cast<GifByteType>(green),
                        static_cast<GifByteType>(blue)};
}

// Kinds of table, each for a way the lookup could go wrong.
enum class Kind {
    spread,    // entries anywhere: short lists
    clustered, // entries within a few levels: every entry may be nearest far away
    repeated,  // a few colours many times over: ties everywhere, lowest index wins
    lattice,   // entries on a grid of even levels: colours half way between are ties
    greys,     // entries on the grey line only
};

Table makeTable(Kind kind, int count, std::mt19937& random) {
    std::uniform_int_distribution<int> level(0, 255);
    Table table;
    int low = level(random) & 0xf0;
    std::vector<GifColorType> few;
    for (int i = 0; i < 3; ++i) {
        few.push_back(colour(level(random), level(random), level(random)));
    }
    for (int i = 0; i < count; ++i) {
        switch (kind) {
        case Kind::spread:
            table.push_back(colour(level(random), level(random), level(random)));
            break;
        case Kind::clustered:
            table.push_back(
                colour(low + level(random) % 6, low + level(random) % 6, low + level(random) % 6));
            break;
        case Kind::repeated:
            table.push_back(few[level(random) % few.size()]);
            break;
        case Kind::lattice:
            table.push_back(
                colour(level(random) & 0xe0, level(random) & 0xf0, level(random) & 0xc0));
            break;
        case Kind::greys: {
            int grey = level(random);
            table.push_back(colour(grey, grey, grey));
            break;
        }
        }
    }
    return table;
}

// Colours anywhere, on the edges of the lookup's cells, and close to the entries.
std::vector<std::array<int, 3>> coloursToTry(const Table& table, std::mt19937& random) {
    std::uniform_int_distribution<int> level(0, 255);
    std::uniform_int_distribution<int> nudge(-9, 9);
    std::vector<std::array<int, 3>> colours;
    for (int i = 0; i < 300; ++i) {
        colours.push_back({level(random), level(random), level(random)});
    }
    for (int i = 0; i < 100; ++i) {
        auto edge = [&] { return std::clamp((level(random) & 0xf8) - level(random) % 2, 0, 255); };
        colours.push_back({edge(), edge(), edge()});
    }
    for (int i = 0; i < 100; ++i) {
        const GifColorType& entry = table[static_cast<size_t>(level(random)) % table.size()];
        colours.push_back({std::clamp(entry.Red + nudge(random), 0, 255),
                           std::clamp(entry.Green + nudge(random), 0, 255),
                           std::clamp(entry.Blue + nudge(random), 0, 255)});
    }
    return colours;
}

TEST(NearestEntry, GivesTheFullScansEntryForRandomTablesAndColours) {
    std::mt19937 random(20261220);
    std::uniform_int_distribution<int> size(1, 256);
    // One lookup through every table, as the decoder's is loaded afresh for each.
    auto lookup = std::make_unique<readgif::ColourLookup>();
    for (Kind kind : {Kind::spread, Kind::clustered, Kind::repeated, Kind::lattice, Kind::greys}) {
        for (int round = 0; round < 80; ++round) {
            int count = round < 4 ? 1 + round : round % 3 == 0 ? 256 : size(random);
            Table table = makeTable(kind, count, random);
            lookup->load(table.data(), count);
            for (auto [red, green, blue] : coloursToTry(table, random)) {
                ASSERT_EQ(lookup->nearest(red, green, blue), fullScan(table, red, green, blue))
                    << "kind " << static_cast<int>(kind) << ", " << count << " entries, colour "
                    << red << "," << green << "," << blue;
            }
        }
    }
}

// Every colour there is, for a small table of entries both far apart and a level or two apart.
TEST(NearestEntry, GivesTheFullScansEntryForEveryColour) {
    auto lookup = std::make_unique<readgif::ColourLookup>();
    Table table = {colour(10, 200, 31),   colour(250, 3, 128),   colour(127, 128, 129),
                   colour(128, 128, 128), colour(129, 127, 128), colour(64, 64, 192)};
    lookup->load(table.data(), static_cast<int>(table.size()));
    for (int red = 0; red < 256; ++red) {
        for (int green = 0; green < 256; ++green) {
            for (int blue = 0; blue < 256; ++blue) {
                ASSERT_EQ(lookup->nearest(red, green, blue), fullScan(table, red, green, blue))
                    << "colour " << red << "," << green << "," << blue;
            }
        }
    }
}

// 256 entries within a few levels: from far away every one may be nearest, so each cell's
// list holds them all and the lists outgrow their store; the answers stay the same.
TEST(NearestEntry, GivesTheFullScansEntryWhenTheListsFillTheirStore) {
    auto lookup = std::make_unique<readgif::ColourLookup>();
    Table table;
    for (int i = 0; i < 256; ++i) {
        table.push_back(colour(100 + i % 4, 100 + i / 4 % 4, 100 + i / 16));
    }
    lookup->load(table.data(), 256);
    for (int red = 3; red < 256; red += 8) {
        for (int green = 5; green < 256; green += 8) {
            for (int blue = 0; blue < 256; blue += 8) {
                ASSERT_EQ(lookup->nearest(red, green, blue), fullScan(table, red, green, blue))
                    << red << "," << green << "," << blue;
            }
        }
    }
}

} // namespace
