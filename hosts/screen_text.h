// The text screen as text for the host's own terminal, for what a window or a terminal leaves
// behind when the program ends, as a DOS program's last screen stays on the display.
#pragma once

#include "platform/machine/video.h"

#include <string>

// The rows of the text screen as UTF-8 lines, each ended by "\n": every row without its trailing
// blanks (bytes that show as nothing: 0, 32 and 255), up to the last row that shows anything.
// Nothing in the graphics modes.
std::string textScreenLines(const Video& video);
