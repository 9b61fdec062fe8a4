// A GIF of one colour at any size up to the largest a GIF holds, its LZW data written directly
// (each code one pixel longer than the one before), so that even 65,535 x 65,535 pixels take a
// moment to make and about 3 MB.
#pragma once

#include <cstdint>
#include <vector>

// A GIF87a file with a black-and-white global table whose image fills the screen with entry
// `entry` (0 or 1).
std::vector<uint8_t> makeFlatGif(int width, int height, int entry);
