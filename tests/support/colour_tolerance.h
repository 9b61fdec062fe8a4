// Colours compared within a tolerance, for pictures that went through another program's colour
// handling or were brought down by averaging.
#pragma once

#include <cstdint>
#include <vector>

// Whether two 0x00RRGGBB colours differ by at most `tolerance` in each channel.
bool nearColour(uint32_t a, uint32_t b, int tolerance);

// How many pixels of two RGB pictures (3 bytes a pixel) differ by more than `tolerance` in some
// channel; -1 when the pictures differ in size.
int differingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int tolerance);

// An RGB picture and its size.
struct RgbView {
    const std::vector<uint8_t>& rgb;
    int width, height;
};
// How far a picture brought down strays from its source: the mean over pixels and channels of
// the difference between each pixel and the mean of the source area it stands for.
double meanAreaError(RgbView source, RgbView small);
