// A small terminal of the kind the host writes for: cursor placement, 24-bit colours, erasing,
// inserting and deleting characters and lines in a scrolling region, with the background
// colour of the moment for the cells that come in. Any other sequence is a fault, and the first
// one is kept in `fault` (the model has no test framework of its own: a fuzzer reads it too).
#pragma once

#include "hosts/terminal/screen.h"

#include <string>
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
    std::string fault; // the first byte sequence the terminal would not have understood

  private:
    void control(char final, char marker, const std::vector<int>& p);
    void put(char32_t glyph);
    void fail(const std::string& what) {
        if (fault.empty())
            fault = what;
    }
    Cell blank() const { return {U' ', background, background}; }
    uint32_t foreground = defaultColour, background = defaultColour;
    int top = 0, bottom;
};
