/*
 * Turns a stream of terminal output into a grid of cells. The parser cuts the bytes into control
 * sequences and UTF-8 characters, hands sequences to the interpreter and writes characters at the
 * cursor. Both work on the same cursor, colours and scrolling region, so the order of the bytes
 * decides the result. Nothing unfinished is kept between calls: a sequence or character split over
 * two calls counts as cut short.
 */
#include "tests/terminal/vt.h"

#include <algorithm>

VtModel::VtModel(int c, int r) : columns(c), rows(r), cells(size_t(c) * r), bottom(r - 1) {}

void VtModel::put(char32_t glyph) {
    Cell& cell = cells[size_t(row) * columns + column];
    // A space takes the background as its foreground too, so it equals an erased cell from blank()
    // whatever text colour was set.
    cell = glyph == U' ' ? Cell{U' ', background, background} : Cell{glyph, foreground, background};
    if (column + 1 < columns)
        ++column; // no wrap: at the last column the cursor stays
}

void VtModel::control(char final, char marker, const std::vector<int>& p) {
    // Absent and zero parameters both take the default, so "0;5H" means row 1, column 5, stored as
    // 0 and 4.
    auto arg = [&](size_t i, int otherwise) { return i < p.size() && p[i] > 0 ? p[i] : otherwise; };
    auto line = [&](int r) { return cells.begin() + ptrdiff_t(r) * columns; };
    if (marker == '?') {
        if (final == 'h' || final == 'l') {
            if (arg(0, 0) == 25)
                cursorVisible = final == 'h';
            return;
        }
        fail(std::string("unknown private sequence ") + final);
        return;
    }
    switch (final) {
    case 'H':
        row = std::clamp(arg(0, 1) - 1, 0, rows - 1);
        column = std::clamp(arg(1, 1) - 1, 0, columns - 1);
        return;
    case 'm':
        // At least one round, so that a bare "m" counts as code 0 and resets both colours.
        for (size_t i = 0; i < std::max<size_t>(p.size(), 1); ++i) {
            int code = i < p.size() ? p[i] : 0;
            if (code == 0) {
                foreground = background = defaultColour;
            } else if (code == 39) {
                foreground = defaultColour;
            } else if (code == 49) {
                background = defaultColour;
            } else if ((code == 38 || code == 48) && i + 4 < p.size() && p[i + 1] == 2) {
                uint32_t c =
                    uint32_t(p[i + 2]) << 16 | uint32_t(p[i + 3]) << 8 | uint32_t(p[i + 4]);
                (code == 38 ? foreground : background) = c;
                // Skips the four values just used: 38;2;18;52;86 sets 0x123456, and the loop goes
                // on after the 86.
                i += 4;
            } else {
                fail("unknown colour code " + std::to_string(code));
            }
        }
        return;
    case 'J':
        if (arg(0, 0) != 2)
            fail("an erase of part of the screen");
        std::fill(cells.begin(), cells.end(), blank());
        return;
    case 'P': { // delete characters: the rest of the line moves left
        // Capped at the cells from the cursor to the line's end: 5 asked for at column 78 of 80
        // removes 2.
        int n = std::min(arg(0, 1), columns - column);
        std::copy(line(row) + column + n, line(row) + columns, line(row) + column);
        std::fill(line(row) + columns - n, line(row) + columns, blank());
        return;
    }
    case '@': { // insert blanks: the rest of the line moves right, its end falls off
        int n = std::min(arg(0, 1), columns - column);
        // Copied from the end backwards, since the target overlaps the source on its right and a
        // forward copy would overwrite cells not yet moved.
        std::copy_backward(line(row) + column, line(row) + columns - n, line(row) + columns);
        std::fill(line(row) + column, line(row) + column + n, blank());
        return;
    }
    case 'r':
        top = arg(0, 1) - 1;
        bottom = arg(1, rows) - 1;
        row = column = 0;
        return;
    case 'L':
    case 'M': { // insert or delete lines at the cursor, inside the scrolling region
        if (row < top || row > bottom)
            return;
        // At most the lines from the cursor to the region's end, so lines below the region stay
        // put; line(bottom + 1) is the end of the ranges, not a line to change.
        int n = std::min(arg(0, 1), bottom - row + 1);
        if (final == 'M') {
            std::copy(line(row + n), line(bottom + 1), line(row));
            std::fill(line(bottom + 1 - n), line(bottom + 1), blank());
        } else {
            std::copy_backward(line(row), line(bottom + 1 - n), line(bottom + 1));
            std::fill(line(row), line(row + n), blank());
        }
        column = 0;
        return;
    }
    default:
        fail(std::string("unknown sequence ") + final);
    }
}

void VtModel::feed(std::string_view s) {
    for (size_t at = 0; at < s.size();) {
        unsigned char c = s[at];
        if (c == 0x1B) {
            if (at + 1 >= s.size() || s[at + 1] != '[') {
                fail("an escape that is not a control sequence");
                return;
            }
            at += 2;
            char marker = 0;
            if (at < s.size() && s[at] == '?')
                marker = s[at++];
            std::vector<int> p;
            // -1 means no digit yet. An empty parameter becomes 0: ";5" gives {0, 5} and "5;"
            // gives {5, 0}, while no parameters at all leave the list empty.
            int n = -1;
            while (at < s.size() && ((s[at] >= '0' && s[at] <= '9') || s[at] == ';')) {
                if (s[at] == ';') {
                    p.push_back(std::max(n, 0));
                    n = -1;
                } else {
                    n = std::max(n, 0) * 10 + (s[at] - '0');
                }
                ++at;
            }
            if (n >= 0 || !p.empty())
                p.push_back(std::max(n, 0));
            if (at >= s.size()) {
                fail("a sequence cut short");
                return;
            }
            control(s[at++], marker, p);
            continue;
        }
        if (c < 0x20) {
            fail("control character " + std::to_string(int(c)));
            ++at;
            continue;
        }
        int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        if (at + size_t(length) > s.size()) {
            fail("a character cut short");
            return;
        }
        // The mask keeps the payload of the lead byte: E2 94 80 has length 3, so 2, then 0x94,
        // then 0x2500.
        char32_t u = length == 1 ? c : char32_t(c & (0x7F >> length));
        for (int i = 1; i < length; ++i)
            u = u << 6 | (static_cast<unsigned char>(s[at + i]) & 0x3F);
        at += size_t(length);
        put(u);
    }
}
