// Saving what the block preview shows as an ANSI picture file.
#pragma once

#include <cstdint>

// F4 in the preview: writes the file, then redraws the preview at zoom 0 in the 80 x 50 layout.
void saveAnsiPicture();

// Attribute order (black, blue, green, cyan, red, ...) to ANSI colour order.
int16_t attributeToAnsi(int16_t attribute);
