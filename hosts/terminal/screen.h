// The machine's display as terminal cells, and the bytes that bring a terminal from what it
// shows to what it should show: only the cells that changed, and a scroll of the picture as
// the terminal's own line and character shifts.
#pragma once

#include "platform/machine/machine.h"

#include <cstdint>
#include <string>
#include <vector>

// The terminal's own foreground or background colour, as it was before the program.
inline constexpr uint32_t defaultColour = 0xFF000000;

struct Cell {
    char32_t glyph = ' ';
    uint32_t foreground = defaultColour; // 0x00RRGGBB; for a blank, the same as background
    uint32_t background = defaultColour;
    bool operator==(const Cell&) const = default;
};

// A rectangle of cells, 0-based.
struct CellBox {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const CellBox&) const = default;
};

// What the terminal should show.
struct CellScreen {
    int columns = 0, rows = 0;
    std::vector<Cell> cells; // row by row
    bool cursorVisible = false;
    int cursorRow = 0, cursorColumn = 0; // 0-based
    // The picture of a graphics mode, where a scroll of the picture is looked for; empty in
    // text mode.
    CellBox picture;
    Cell& at(int row, int column) { return cells[size_t(row) * columns + column]; }
    const Cell& at(int row, int column) const { return cells[size_t(row) * columns + column]; }
};

// Where the display goes in a terminal of this many columns and rows. The text screen keeps
// its 80 x 25 cells (centred; a terminal of fewer lines shows its last lines, so `top` may be
// negative). The graphics modes fill the same shape, 80 x 25 cells of two half-block pixels
// each, so that each 4 x 4 block of a 320 x 200 picture is one half cell: bigger terminals take
// whole multiples of that, an 80 x 24 one keeps the whole columns, smaller ones get a
// scaled-down picture of the same proportions.
CellBox placeDisplay(VideoMode mode, int columns, int rows);

// The machine's display as cells for a terminal of this size: the text screen in the 16 text
// colours, the graphics modes as half blocks in 24-bit colour, averaged over the pixels that
// each half cell covers, and the mouse driver's pointer as a mark over the picture.
void composeScreen(const Machine& machine, int columns, int rows, CellScreen& screen);

// Keeps what the terminal shows and writes what has to change.
class CellPainter {
  public:
    // Appends to `out` the bytes that make the terminal show `screen`.
    void paint(const CellScreen& screen, std::string& out);
    // What the terminal shows is unknown (a resize, a resumed job): the next paint redraws all.
    void forget() { known = false; }
    // Something else moved the terminal's cursor (a picture in pixels).
    void lostCursor() { row = column = -1; }

  private:
    void shiftPicture(const CellScreen& screen, std::string& out);
    void moveTo(int row, int column, std::string& out);
    void setColours(const Cell& cell, std::string& out);
    void resetColours(std::string& out);
    CellScreen shown;
    bool known = false;
    bool cursorShown = true;
    int row = -1, column = -1; // the terminal's cursor; -1 unknown
    uint32_t foreground = defaultColour, background = defaultColour;
};
