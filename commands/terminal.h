// The terminal show writes to: its size, the colours it shows, as its environment says, and
// what it can show besides text, found out by asking it.
#pragma once

#include "ansiview/terminal.h"
#include "ground/terminal_pixels.h"

struct TerminalWindow {
    int columns = 0, rows = 0;           // 0 when standard output is no terminal
    int pixelWidth = 0, pixelHeight = 0; // 0 when the terminal does not say
};

// Standard output's terminal, or zeros when it is none.
TerminalWindow standardOutputSize();

struct PixelTerminal {
    PixelProtocol protocol = PixelProtocol::none;
    int cellWidth = 0, cellHeight = 0;
};

// Asks the terminal (through /dev/tty, so that standard input may be a picture) how it shows
// pictures in pixels; none when it does not answer that it can.
PixelTerminal askTerminal(TerminalWindow size);

// The colours a terminal shows, as its environment tells: NO_COLOR (set and not empty) asks for
// none; COLORTERM truecolor or 24bit, or a TERM ending in -direct, says 24-bit colour; TERM
// unset, dumb or a VT terminal has none; a TERM with 256color in it has the 256-colour palette;
// any other (linux, xterm, screen, ansi) the 16 colours. Each argument is null when unset.
TerminalColours environmentColours(const char* term, const char* colorterm, const char* noColor);
