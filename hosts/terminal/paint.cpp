// Bringing the terminal from what it shows to what it should show.
#include "ground/ansi_codes.h"
#include "ground/cp437.h"
#include "hosts/terminal/screen.h"

#include <algorithm>
#include <cstddef>

namespace {

void number(std::string& out, int n) {
    out += std::to_string(n);
}

void colour(std::string& out, uint32_t c, bool foreground) {
    if (c == defaultColour) {
        out += foreground ? "39" : "49";
        return;
    }
    appendRgbCode(out, foreground ? 38 : 48, c);
}

// The picture moved by (dx, dy) cells: the cells of `now` that equal the shown cell they came
// from. dx > 0: the picture moved left, the cell at x shows what was at x + dx.
int matchesAfterShift(const CellScreen& now, const CellScreen& shown, const CellBox& box, int dx,
                      int dy) {
    int matches = 0;
    for (int r = box.top; r < box.top + box.height; ++r) {
        int from = r + dy;
        if (from < box.top || from >= box.top + box.height)
            continue;
        for (int c = box.left; c < box.left + box.width; ++c) {
            int source = c + dx;
            if (source >= box.left && source < box.left + box.width &&
                now.at(r, c) == shown.at(from, source))
                ++matches;
        }
    }
    return matches;
}

// The farthest shift looked for: the preview's one-cell scroll at the biggest scales.
constexpr int longestShift = 8;

} // namespace

void CellPainter::moveTo(int r, int c, std::string& out) {
    if (r == row && c == column)
        return;
    out += "\x1b[";
    number(out, r + 1);
    if (c > 0) {
        out += ';';
        number(out, c + 1);
    }
    out += 'H';
    row = r;
    column = c;
}

void CellPainter::resetColours(std::string& out) {
    if (foreground != defaultColour || background != defaultColour)
        out += "\x1b[0m";
    foreground = background = defaultColour;
}

void CellPainter::setColours(const Cell& cell, std::string& out) {
    // A blank shows no foreground, so only its background has to be right.
    bool fg = cell.glyph != U' ' && cell.foreground != foreground;
    bool bg = cell.background != background;
    if (!fg && !bg)
        return;
    out += "\x1b[";
    if (fg)
        colour(out, cell.foreground, true);
    if (fg && bg)
        out += ';';
    if (bg)
        colour(out, cell.background, false);
    out += 'm';
    if (fg)
        foreground = cell.foreground;
    background = cell.background;
}

// When the picture as a whole moved by whole cells (a scroll of the preview), the terminal
// moves what it shows itself: lines by deleting and inserting them inside a scrolling region,
// columns by deleting and inserting characters on each line. The blanks that come in are in
// the terminal's own colours, as `shown` is told.
void CellPainter::shiftPicture(const CellScreen& now, std::string& out) {
    const CellBox& box = now.picture;
    if (box.width == 0 || !(shown.picture == box))
        return;
    int before = matchesAfterShift(now, shown, box, 0, 0);
    int best = before, bestX = 0, bestY = 0;
    for (int d = 1; d <= longestShift; ++d) {
        for (int sign : {1, -1}) {
            if (d < box.width) {
                int m = matchesAfterShift(now, shown, box, sign * d, 0);
                if (m > best)
                    best = m, bestX = sign * d, bestY = 0;
            }
            if (d < box.height) {
                int m = matchesAfterShift(now, shown, box, 0, sign * d);
                if (m > best)
                    best = m, bestX = 0, bestY = sign * d;
            }
        }
    }
    // A line shift costs a few bytes, a column shift a few on every line; a cell redrawn costs
    // tens of bytes.
    int cost = bestY != 0 ? 1 : box.height;
    if (best - before <= cost)
        return;
    resetColours(out);
    Cell blank;
    int right = shown.columns;
    if (bestX != 0) {
        int n = std::abs(bestX);
        for (int r = box.top; r < box.top + box.height; ++r) {
            moveTo(r, box.left, out);
            out += "\x1b[";
            number(out, n);
            out += bestX > 0 ? 'P' : '@';
            Cell* line = &shown.at(r, 0);
            if (bestX > 0) {
                std::copy(line + box.left + n, line + right, line + box.left);
                std::fill(line + right - n, line + right, blank);
            } else {
                std::copy_backward(line + box.left, line + right - n, line + right);
                std::fill(line + box.left, line + box.left + n, blank);
            }
        }
        return;
    }
    int n = std::abs(bestY);
    int top = box.top, bottom = box.top + box.height - 1;
    out += "\x1b[";
    number(out, top + 1);
    out += ';';
    number(out, bottom + 1);
    out += 'r';
    row = column = -1; // the region moves the cursor home
    moveTo(top, 0, out);
    out += "\x1b[";
    number(out, n);
    out += bestY > 0 ? 'M' : 'L';
    out += "\x1b[r";
    row = column = -1;
    auto line = [&](int r) { return shown.cells.begin() + ptrdiff_t(r) * shown.columns; };
    if (bestY > 0) {
        std::copy(line(top + n), line(bottom + 1), line(top));
        std::fill(line(bottom + 1 - n), line(bottom + 1), blank);
    } else {
        std::copy_backward(line(top), line(bottom + 1 - n), line(bottom + 1));
        std::fill(line(top), line(top + n), blank);
    }
}

void CellPainter::paint(const CellScreen& now, std::string& out) {
    bool cursorUnknown = false;
    if (!known || shown.columns != now.columns || shown.rows != now.rows) {
        out += "\x1b[0m\x1b[2J";
        foreground = background = defaultColour;
        shown.columns = now.columns;
        shown.rows = now.rows;
        shown.cells.assign(now.cells.size(), Cell{});
        shown.picture = {};
        row = column = -1;
        known = true;
        cursorShown = true;
        cursorUnknown = true;
    }
    bool hidden = false;
    auto hideCursor = [&] {
        if (cursorShown && !hidden) {
            out += "\x1b[?25l";
            hidden = true;
            cursorShown = false;
        }
    };
    // Whatever became of the cursor, it is hidden now, and shown again below if wanted.
    if (cursorUnknown)
        hideCursor();
    size_t start = out.size();
    shiftPicture(now, out);
    if (out.size() != start)
        hideCursor();
    for (int r = 0; r < now.rows; ++r) {
        for (int c = 0; c < now.columns; ++c) {
            const Cell& want = now.at(r, c);
            if (want == shown.at(r, c))
                continue;
            hideCursor();
            // A short run of unchanged cells is cheaper to write again than to jump over
            // (from a known column only: after the last column the cursor's place is unknown).
            if (row == r && column >= 0 && column < c && c - column <= 3) {
                for (int k = column; k < c; ++k) {
                    setColours(now.at(r, k), out);
                    appendUtf8(out, now.at(r, k).glyph);
                }
                column = c;
            }
            moveTo(r, c, out);
            setColours(want, out);
            appendUtf8(out, want.glyph);
            shown.at(r, c) = want;
            // Lines do not wrap: at the last column the cursor stays there, waiting to wrap,
            // and where the next character goes depends on the terminal: its column is unknown.
            column = c + 1 < now.columns ? c + 1 : -1;
        }
    }
    shown.picture = now.picture;
    if (now.cursorVisible) {
        moveTo(now.cursorRow, now.cursorColumn, out);
        if (!cursorShown) {
            resetColours(out);
            out += "\x1b[?25h";
            cursorShown = true;
        }
    } else {
        hideCursor();
    }
}
