// The ANSI picture of a view: one character cell per preview cell, 79 to a line, 50 lines (25
// in the 80 x 25 layout), colours as SGR escape sequences. It takes values and hands out text;
// what the file is called and where it goes is its caller's.
#pragma once

#include "ground/file_report.h"
#include "library/values.h"

#include <array>
#include <cstdint>
#include <string_view>

// Where the file's text goes: its bytes, then CR LF when lineEnd is set. A report other than
// `done` stops the encoding.
class AnsiSink {
  public:
    virtual FileReport write(std::string_view text, bool lineEnd) = 0;

  protected:
    ~AnsiSink() = default;
};

// The colour index of each pixel of the 320 x 200 picture, row by row.
using PictureIndices = std::array<uint8_t, 320 * 200>;
// For each colour index, the candidate that shows it.
using MatchTable = std::array<int16_t, 256>;

// What the encoder reads: the captured picture's indices and the tables that take them to
// their candidates, one table for the whole picture or one a line (tables[row] for the line
// of preview row `row`, 0..49).
struct MatchedPicture {
    const uint8_t* pixels; // 320 x 200 indices, row by row
    const MatchTable* tables;
    bool tablePerLine;
    const std::array<ShadeCandidate, candidateSlots>* candidates;
};

// The whole file for `view` (its zoom, centre and layout; the bounds are worked out here; the
// window must lie inside the picture, as the preview's and windowOf's do),
// from the opening sequence to the closing one: each line is handed to `out` once its cells
// are read, the first after the opening sequence. Stops at the first write that does not
// answer `done`, and gives its report.
FileReport writeAnsiCells(const MatchedPicture& picture, PreviewWindow view, AnsiSink& out);

// Attribute order (black, blue, green, cyan, red, ...) to ANSI colour order.
int16_t attributeToAnsi(int16_t attribute);
