// An ANSI picture as text for a modern terminal: UTF-8 characters and the VGA's colours, a row
// of the terminal at a time, so that what is held follows one row and never the whole picture.
//
// Two ways to lay the cells out:
// - one terminal row a line of the picture, each cell its character; a full block is a space on
//   the block's colour, since many terminal fonts leave gaps between the rows of their block;
// - halves: two lines of the picture in one terminal row, each cell one colour (the one its
//   shade is seen as), the upper cell the foreground of an upper half block and the lower its
//   background. The 8 x 8 cells of a 50-line picture keep their square shape so, where one
//   line a row would show the picture twice as tall as it is.
#pragma once

#include "ansiview/picture.h"
#include "ground/vga.h" // vgaColour: the colours a cell is shown in

#include <cstdint>
#include <string>

enum class TerminalColours {
    rgb,        // 24-bit colour codes with the VGA's levels
    palette256, // the nearest colours of the 256-colour palette's cube and greys (38;5;N)
    sixteen,    // the terminal's own 16 colours: 30..37, 90..97 and 40..47 (100..107 for iCE)
    none,       // no colour codes: the characters alone, a full block as its glyph
};

struct TerminalStyle {
    TerminalColours colours = TerminalColours::rgb;
    bool halves = false;
};

// The terminal rows the picture takes: its lines, or half of them rounded up.
int terminalRows(const AnsiPicture& picture, bool halves);

// Appends terminal row `row` (0 .. terminalRows - 1): each used column of the picture, then a
// reset and CR LF. Halves are drawn in colours only: a style of none draws a row a line (and
// its caller counts the rows without halves).
void appendTerminalRow(const AnsiPicture& picture, const TerminalStyle& style, int row,
                       std::string& out);

// The colour a cell is seen as, 0x00RRGGBB: its background for a blank, its foreground for a
// full block, the program's own estimate of the mix for the three shades, and for any other
// character the share of the font's dots it lights (in the picture's font).
uint32_t seenColour(const AnsiCell& cell, int lineHeight);
