// The VGA's colours, as every floor shows them: the 16 colours of the text modes and how a
// colour register's 6-bit levels become the 8-bit ones of a picture on a modern screen.
#pragma once

#include <array>
#include <cstdint>

// The 16 colours of the text modes, 6-bit levels.
extern const std::array<std::array<uint8_t, 3>, 16> textColours;

// A 6-bit colour level as an 8-bit one.
constexpr uint32_t level8(uint8_t level6) {
    return (uint32_t(level6) * 255 + 31) / 63;
}

// A colour register's three 6-bit levels as 0x00RRGGBB.
constexpr uint32_t displayColour(const std::array<uint8_t, 3>& levels) {
    return level8(levels[0]) << 16 | level8(levels[1]) << 8 | level8(levels[2]);
}

// The VGA's colour for a text-attribute colour 0..15 (higher bits ignored), as 0x00RRGGBB.
uint32_t vgaColour(int attributeColour);
