// An ANSI picture read as ANSI.SYS shows it on a PC's text screen: a grid of character cells,
// each a code page 437 byte with a foreground (16 colours, bold making them bright) and a
// background (8 colours, or 16 where the picture asks blink to mean a bright background).
//
// The reading rules, those ANSI art relies on:
// - bytes 13 (carriage return), 10 (line feed: down one line, same column), 8 (back one
//   cell), 9 (on to the next multiple of 8) and 7 (the bell: nothing) move the cursor; every
//   other byte below 32 is the glyph the PC shows for it;
// - byte 26 ends the picture (a SAUCE record or anything else may follow);
// - a character written in the last column leaves the cursor there, and the next character
//   goes to the start of the next line: a line that fills the width and ends with CR LF is
//   one line, not two;
// - escape sequences ESC [ params final: m (0 reset, 1 bold, 5 blink, 7 reverse, 8 hidden,
//   30..37 foreground, 40..47 background; every other code, 48..55 among them, is ignored),
//   H and f (position), A B C D (up, down, forward, back), s and u (save and restore the
//   cursor), J (2: clear, cursor home) and K (erase to the end of the line). Others are read
//   and ignored.
// The screen is as wide as the SAUCE record says (80 without one) and as tall as the picture
// goes: it never scrolls away its first lines.
// What a picture may cost follows its bytes, not the numbers in them: a cursor move (H, f, B)
// goes at most a screen of 50 lines below the last line anything is written on, so that lines
// nothing is written on come only from bytes (line feeds); no more than 5,000 lines are kept;
// and of a picture wider than any ANSI art (a SAUCE width past 160 columns), lines still wrap
// at its width but only the first 160 columns are kept.
#pragma once

#include "ansiview/sauce.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Colours in text-attribute order: 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
// 6 brown, 7 light grey, 8..15 their bright forms.
struct AnsiCell {
    uint8_t character = ' ';
    uint8_t foreground = 7;
    uint8_t background = 0;
    bool blink = false; // only without iCE colours, where blink is not a bright background
    bool operator==(const AnsiCell&) const = default;
};

// Rows below this are not kept: a damaged file cannot ask for endless memory.
inline constexpr int tallestPicture = 5000;
// How far below the last line written a cursor move may go: the tallest screen's lines.
inline constexpr int furthestMoveDown = 50;
// Columns past this are not kept: ANSI art is drawn for screens of 80, 132 and 160 columns.
inline constexpr int widestPicture = 160;

struct AnsiPicture {
    int columns = 80;    // the screen's width, as far as it is kept
    int clippedFrom = 0; // the SAUCE record's width where it was wider than widestPicture
    int rows = 0;        // the lines that hold something
    int usedColumns = 0; // one past the rightmost cell that holds something
    int lineHeight = 16; // the font: 8 (8 x 8) or 16 (8 x 16) pixels a line
    bool iceColours = false;
    Sauce sauce;
    std::vector<AnsiCell> cells; // rows x columns, row by row
    const AnsiCell& at(int row, int column) const { return cells[size_t(row) * columns + column]; }
};

// The warning for a picture whose SAUCE width was clipped (clippedFrom), in the words the
// commands that read one give; empty for any other picture.
std::string clippedWidthWarning(const AnsiPicture& picture);

// Reads the bytes of an .ANS file (with or without a SAUCE record).
AnsiPicture readAnsiPicture(std::string_view file);

// The same a block at a time, for a file that need not be held whole: the SAUCE record, read
// first from the file's end (sauceTailSize bytes hold it and its comments), with its
// pictureEnd counted from the file's start; then the file's bytes from its start, in order.
class AnsiPictureReading {
  public:
    explicit AnsiPictureReading(const Sauce& sauce);
    ~AnsiPictureReading();
    AnsiPictureReading(const AnsiPictureReading&) = delete;
    AnsiPictureReading& operator=(const AnsiPictureReading&) = delete;
    // The next bytes of the file; false once the picture has ended (its end-of-file mark, or
    // the record's start), when no more are needed.
    bool feed(std::string_view bytes);
    AnsiPicture finish();

  private:
    struct State;
    std::unique_ptr<State> state;
};

// The most bytes at a file's end that its SAUCE record, its comment lines and the end-of-file
// mark before them take: the part readSauce needs.
inline constexpr size_t sauceTailSize = sauceRecordSize + 5 + 255 * 64 + 1;

// The font a picture is drawn in: the SAUCE font where it names one, else 8 x 8 for a picture
// of 50 lines (the 80 x 50 layout) and 8 x 16 for any other.
int lineHeightFor(const Sauce& sauce, int rows);
