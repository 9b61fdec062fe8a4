// Saving what the block preview shows as an ANSI picture file: one character cell per preview
// cell, 79 to a line, 50 lines (25 in the 80 x 25 layout), colours as SGR escape sequences.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <string_view>

// The file channel a save writes on.
inline constexpr int16_t outputChannel = 3;

// F4 in the preview: writes the file under the first free name beside the picture, then
// redraws the preview at zoom 0 in the 80 x 50 layout. A save that cannot be made (no free
// name, a file that cannot be created or written) leaves no file behind, says why on the
// screen until a key is pressed, and leaves the preview as it was.
void saveAnsiPicture();

// Where the file's text goes: its bytes, then CR LF when lineEnd is set.
using AnsiOutput = FileReport (*)(std::string_view text, bool lineEnd);

// The whole file for the current ViewState, from the opening sequence to the closing one:
// each line is handed to `write` once its cells are read, the first after the opening
// sequence. Stops at the first write that does not answer Done, and gives its report.
FileReport writeAnsiCells(AnsiOutput write);

// Attribute order (black, blue, green, cyan, red, ...) to ANSI colour order.
int16_t attributeToAnsi(int16_t attribute);

// The colour-change sequence for a cell of foreground f and background b (nothing when both
// are in force already), added to the line being written; SgrState is f, b afterwards.
void emitColourChange(int16_t f, int16_t b);
// Record f as the foreground and add its code 30..37 (bold is set apart).
void writeForegroundCode(int16_t f);
// Record b as the background and add its code: 40..47, or 48..55 for a bright full block.
void writeBackgroundCode(int16_t b);
