/*
 * Turns the text screen into UTF-8 lines, trimming blanks while a character is still one byte and
 * converting afterwards.
 */
#include "hosts/screen_text.h"

#include "ground/cp437.h"

#include <string_view>

std::string textScreenLines(const Video& v) {
    if (v.mode != VideoMode::text80x25)
        return {};
    std::string rows[textRows];
    int last = 0;
    for (int row = 1; row <= textRows; ++row) {
        std::string bytes;
        for (int col = 1; col <= textColumns; ++col)
            bytes += char(v.cell(row, col).character);
        // The length 3 is needed because the set contains a zero byte, which would otherwise end
        // it after the space.
        size_t end = bytes.find_last_not_of(std::string_view(" \0\xFF", 3));
        bytes.resize(end == std::string::npos ? 0 : end + 1);
        rows[row - 1] = utf8FromCp437(bytes);
        if (!bytes.empty())
            last = row;
    }
    std::string lines;
    // `last` counts rows from 1, so it serves as the end of this zero-based loop. Blank rows
    // between filled ones stay: text in rows 1 and 3 gives three lines.
    for (int row = 0; row < last; ++row)
        lines += rows[row] + "\n";
    return lines;
}
