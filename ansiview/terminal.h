// An ANSI picture as text for a modern terminal: UTF-8 characters and the VGA's colours, one
// line of the terminal for each line of the picture.
#pragma once

#include "ansiview/picture.h"
#include "ground/vga.h" // vgaColour: the colours a cell is shown in

#include <string>

enum class TerminalColours {
    rgb,     // 24-bit colour codes with the VGA's levels
    sixteen, // the terminal's own 16 colours: 30..37, 90..97 and 40..47 (100..107 for iCE)
};

// The picture's rows, each of its used columns, every row ending with a reset and CR LF.
std::string terminalText(const AnsiPicture& picture, TerminalColours colours);
