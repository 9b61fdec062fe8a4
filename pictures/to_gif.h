// Any picture as a GIF file the interactive program opens: GIF87a, a global table and the one
// image straight after it, at (0, 0) and as large as the logical screen, not interlaced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pictures/pictures.h"

namespace pictures {

// A picture larger than this in either direction is fitted into it, keeping its proportions
// (a smaller one keeps its size): the program brings it down to its screen itself.
constexpr int interactiveWidth = 640;
constexpr int interactiveHeight = 480;

// The size a picture of the given size is written at.
Size interactiveSize(Size picture);

// Reads the picture at path (any format readPicture reads: a GIF89a with extension blocks, an
// animation or a local table becomes its first image on its screen) and makes the GIF file in
// gif, which is left empty on a fault.
// - Fitting averages the colours over each pixel's area of the picture.
// - A picture stored as a table of at most 256 colours keeps that table and, unless it had to
//   be fitted, its indices; a fitted one takes each pixel's nearest entry of its own table.
//   Otherwise a picture of at most 256 distinct colours gets a table of exactly those, and
//   one of more gets 256 chosen by libimagequant, with its dithering, black among them. Such
//   a table starts with black (the picture's, or one added where there are fewer than 256
//   colours, else the darkest), the colour the interactive program shows around a picture.
// - The table is padded to a power of two with copies of entry 0, which are never the
//   brightest or darkest entry.
Fault makeInteractiveGif(const char* path, std::vector<uint8_t>& gif);
Fault makeInteractiveGifMemory(const uint8_t* data, size_t size, std::vector<uint8_t>& gif);

} // namespace pictures
