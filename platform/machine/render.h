// The display as a person sees it, as 640 x 400 RGB pixels: the text screen in the 8 x 16 font,
// the graphics modes doubled, the colour registers applied, and the mouse driver's pointer
// drawn over the picture (never into the frame) while the driver shows it.
#pragma once

#include "ground/vga.h"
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
