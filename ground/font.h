// The PC's character set (code page 437) as bitmaps: 8 x 8 for the graphics modes' text and
// 8 x 16 for the text screen. Row r of character c is byte c * height + r, bit 7 leftmost.
#pragma once

#include <array>
#include <cstdint>

extern const std::array<uint8_t, 256 * 8> font8x8;
extern const std::array<uint8_t, 256 * 16> font8x16;
