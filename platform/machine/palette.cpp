#include "platform/machine/video.h"

namespace {

// One ring of 24 hues around the colour wheel between a low and a high level, as the VGA's
// default palette lays them out: blue to red, red to green, green to blue.
void hueRing(std::array<std::array<uint8_t, 3>, 256>& dac, int start, uint8_t lo, uint8_t hi) {
    const uint8_t steps[5] = {lo, uint8_t(lo + (hi - lo) / 4), uint8_t(lo + (hi - lo) / 2),
                              uint8_t(lo + 3 * (hi - lo) / 4), hi};
    int i = start;
    auto put = [&](uint8_t r, uint8_t g, uint8_t b) { dac[i++] = {r, g, b}; };
    for (int k = 0; k < 4; ++k)
        put(steps[k], lo, hi); // blue -> magenta
    for (int k = 4; k > 0; --k)
        put(hi, lo, steps[k]); // magenta -> red
    for (int k = 0; k < 4; ++k)
        put(hi, steps[k], lo); // red -> yellow
    for (int k = 4; k > 0; --k)
        put(steps[k], hi, lo); // yellow -> green
    for (int k = 0; k < 4; ++k)
        put(lo, hi, steps[k]); // green -> cyan
    for (int k = 4; k > 0; --k)
        put(lo, steps[k], hi); // cyan -> blue
}

} // namespace

// What the colour registers hold after the switch to the 256-colour mode: the 16 text
// colours, a ramp of 16 greys, nine rings of hues in three brightnesses and three
// saturations, and black for the last 8.
void loadDefaultPalette(std::array<std::array<uint8_t, 3>, 256>& dac) {
    for (int i = 0; i < 16; ++i)
        dac[i] = textColours[i];
    const uint8_t greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i)
        dac[16 + i] = {greys[i], greys[i], greys[i]};
    const uint8_t rings[9][2] = {{0, 63},  {31, 63}, {45, 63}, {0, 28}, {14, 28},
                                 {20, 28}, {0, 16},  {8, 16},  {11, 16}};
    for (int r = 0; r < 9; ++r)
        hueRing(dac, 32 + 24 * r, rings[r][0], rings[r][1]);
    for (int i = 248; i < 256; ++i)
        dac[i] = {0, 0, 0};
}
