// A picture's colour table as the header of its file gives it: read by the loader, handed to the
// picture pipeline as a value.
#pragma once

#include "state/state.h"

#include <array>
#include <cstdint>

// Its colours (each channel's top six bits), the last index of the table that applies, and its
// brightest and darkest entries.
struct PictureColours {
    std::array<Colour, 256> palette{};
    int16_t lastIndex = 0;
    int16_t brightest = 0;
    int16_t darkest = 0;
};
