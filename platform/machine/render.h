// The display as a person sees it, as 640 x 400 RGB pixels: the text screen in the 8 x 16 font,
// the graphics modes doubled, the colour registers applied, and the mouse driver's pointer
// drawn over the picture (never into the frame) while the driver shows it.
#pragma once

#include "platform/machine/machine.h"

#include <array>
#include <cstdint>

inline constexpr int displayWidth = 640;
inline constexpr int displayHeight = 400;

using DisplayImage = std::array<uint32_t, displayWidth * displayHeight>; // 0x00RRGGBB

struct RenderOptions {
    bool cursorOn = true; // a host blinks the cursor by turning this off and on
    bool pointer = true;
};

void renderDisplay(const Machine& machine, DisplayImage& image, RenderOptions options = {});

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
