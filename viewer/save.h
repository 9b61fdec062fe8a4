// F4 in the preview: the ANSI picture of what the preview shows, saved beside the picture while
// the wait box says so.
#pragma once

#include <cstdint>

// The file channel a save writes on.
inline constexpr int16_t outputChannel = 3;

// Writes the file under the first free name beside the picture, then redraws the preview at
// zoom 0 in the 80 x 50 layout. A save that cannot be made (no free name, a file that cannot
// be created or written) leaves no file behind, says why on the screen until a key is pressed,
// and leaves the preview as it was.
void saveAnsiPicture();
