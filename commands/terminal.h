// The terminal show writes to: its size, and what it can show besides text, found out by asking
// it.
#pragma once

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
