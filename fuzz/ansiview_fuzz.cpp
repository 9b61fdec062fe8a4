// Any bytes as an .ANS file: the ANSI.SYS reader (whole, and a few bytes at a time), the terminal
// text (a row a line, and halves) and the render of every pixel row must stay within the picture,
// and where the bytes hold no escape, tab, backspace or end-of-file mark, the cells must be those
// of a plain reading (lines cut at CR LF, wrapped at 80, line feeds going down a line in the same
// column).
#include "ansiview/render.h"
#include "ansiview/terminal.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

void check(bool holds) {
    if (!holds)
        std::abort();
}

// The plain reading: rows of characters, as a screen 80 wide that grows downwards.
std::vector<std::string> plainReading(std::string_view bytes) {
    std::vector<std::string> rows;
    size_t row = 0, column = 0;
    bool pending = false;
    for (unsigned char b : bytes) {
        if (b == '\r') {
            column = 0, pending = false;
        } else if (b == '\n') {
            if (row + 1 < size_t(tallestPicture))
                ++row;
            pending = false;
        } else if (b != 7) {
            if (pending) {
                column = 0, pending = false;
                if (row + 1 < size_t(tallestPicture))
                    ++row;
            }
            if (rows.size() <= row)
                rows.resize(row + 1);
            if (rows[row].size() <= column)
                rows[row].resize(column + 1, ' ');
            rows[row][column] = char(b);
            if (column < 79)
                ++column;
            else
                pending = true;
        }
    }
    return rows;
}

bool plain(std::string_view bytes) {
    for (unsigned char b : bytes)
        if (b == 27 || b == 26 || b == 9 || b == 8)
            return false;
    return bytes.size() < 128 || bytes.substr(bytes.size() - 128, 5) != "SAUCE";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    AnsiPicture p = readAnsiPicture(bytes);
    check(p.columns >= 1 && p.rows >= 0 && p.rows <= tallestPicture);
    check(p.usedColumns <= p.columns);
    check(p.cells.size() == size_t(p.rows) * size_t(p.columns));
    check(p.lineHeight == 8 || p.lineHeight == 16);
    for (const AnsiCell& c : p.cells)
        check(c.foreground < 16 && c.background < (p.iceColours ? 16 : 8));
    if (plain(bytes)) {
        std::vector<std::string> rows = plainReading(bytes);
        check(int(rows.size()) == p.rows);
        for (int r = 0; r < p.rows; ++r) {
            for (int c = 0; c < p.columns; ++c) {
                char want = size_t(c) < rows[r].size() ? rows[r][c] : ' ';
                check(p.at(r, c).character == uint8_t(want));
            }
        }
    }
    // Fed in blocks of a few bytes, as show reads a file, the reading is the same: no sequence
    // or wrap depends on where a block ends.
    AnsiPictureReading blocks(readSauce(bytes));
    for (size_t at = 0; at < bytes.size() && blocks.feed(bytes.substr(at, 3)); at += 3) {
    }
    AnsiPicture q = blocks.finish();
    check(q.rows == p.rows && q.columns == p.columns && q.usedColumns == p.usedColumns &&
          q.cells == p.cells);
    // Both layouts, a row at a time: each row one line of text, ended by a reset. The first
    // rows are enough: every row is written alike, and all of a tall picture's would make each
    // input cost thousands of rows.
    for (bool halves : {false, true}) {
        std::string text;
        for (int r = 0; r < terminalRows(p, halves) && r < 32; ++r) {
            text.clear();
            appendTerminalRow(p, {TerminalColours::rgb, halves}, r, text);
            check(text.ends_with("\x1b[0m\r\n") && text.find('\n') == text.size() - 1);
        }
    }
    std::vector<uint32_t> row(size_t(renderWidth(p)));
    int height = renderHeight(p, false);
    for (int y = 0; y < height && y < 64; ++y)
        drawPictureRow(p, y, row.data());
    return 0;
}
