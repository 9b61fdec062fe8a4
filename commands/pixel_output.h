// An ANSI picture drawn in pixels on a terminal that shows them (sixel or kitty graphics), as
// render draws it.
#pragma once

#include "ansiview/picture.h"
#include "commands/terminal.h"

// Writes the picture to standard output; false when it cannot be written (errno says why).
bool writePixels(const AnsiPicture& picture, const PixelTerminal& terminal, TerminalWindow size);
