// A small terminal of the kind the host writes for: cursor placement, 24-bit colours, erasing,
// inserting and deleting characters and lines in a scrolling region, with the background
// colour of the moment for the cells that come in. Any other sequence fails the test.
#pragma once

#include "platform/hosts/terminal/screen.h"

#include <string_view>
#include <vector>

class VtModel {
  public:
    VtModel(int columns, int rows);
    void feed(std::string_view bytes);
    const Cell& at(int row, int column) const { return cells[size_t(row) * columns + column]; }

    int columns, rows;
    std::vector<Cell> cells;
    int row = 0, column = 0;
    bool cursorVisible = true;

  private:
    void control(char final, char marker, const std::vector<int>& p);
    void put(char32_t glyph);
    Cell blank() const { return {U' ', background, background}; }
    uint32_t foreground = defaultColour, background = defaultColour;
    int top = 0, bottom;
};
