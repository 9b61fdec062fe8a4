// The first image's colour table as the averaging of a picture brought down uses it.
#pragma once

#include <array>
#include <cstdint>

#include <gif_lib.h>

namespace readgif {

// Colours are summed packed: red, green and blue in 21-bit fields of one 64-bit word, which
// hold the sum of up to packedRunLimit pixels.
constexpr int channelBits = 21;
constexpr std::uint64_t channelMask = (std::uint64_t{1} << channelBits) - 1;
constexpr int packedRunLimit = static_cast<int>(channelMask / 255);

struct ColourTable {
    int count; // 0 when the file has no table
    // Levels 0..255 of each entry; entries past the table are black.
    std::array<int, 256> red;
    std::array<int, 256> green;
    std::array<int, 256> blue;
    std::array<std::uint64_t, 256> packed;
};

extern ColourTable colourTable;

// colours may be null (no table).
void loadColourTable(const GifColorType* colours, int count);

// The first entry of the table closest to the colour in RGB; the table must have entries.
int nearestEntry(int red, int green, int blue);

} // namespace readgif
