#include "ansiview/terminal.h"

#include "ground/cp437.h"
#include "ground/vga.h"

#include <array>

namespace {

// Text-attribute order to the ANSI colour numbers terminals take (red before blue).
constexpr std::array<int, 8> ansiFromAttribute = {0, 4, 2, 6, 1, 5, 3, 7};

void appendNumber(std::string& out, int n) {
    out += std::to_string(n);
}

void appendRgb(std::string& out, int selector, uint32_t rgb) {
    out += ';';
    appendNumber(out, selector);
    out += ";2;";
    appendNumber(out, int(rgb >> 16 & 255));
    out += ';';
    appendNumber(out, int(rgb >> 8 & 255));
    out += ';';
    appendNumber(out, int(rgb & 255));
}

// The whole attribute every time it changes, from a reset: a terminal's bold or blink from a
// cell before never leaks into the next.
void appendColours(std::string& out, const AnsiCell& cell, TerminalColours colours) {
    out += "\x1b[0";
    if (colours == TerminalColours::rgb) {
        appendRgb(out, 38, vgaColour(cell.foreground));
        appendRgb(out, 48, vgaColour(cell.background));
    } else {
        int fg = ansiFromAttribute[cell.foreground & 7],
            bg = ansiFromAttribute[cell.background & 7];
        out += ';';
        appendNumber(out, (cell.foreground >= 8 ? 90 : 30) + fg);
        out += ';';
        appendNumber(out, (cell.background >= 8 ? 100 : 40) + bg);
    }
    if (cell.blink)
        out += ";5";
    out += 'm';
}

} // namespace

std::string terminalText(const AnsiPicture& picture, TerminalColours colours) {
    std::string out;
    for (int row = 0; row < picture.rows; ++row) {
        bool first = true;
        AnsiCell last;
        for (int column = 0; column < picture.usedColumns; ++column) {
            const AnsiCell& cell = picture.at(row, column);
            if (first || cell.foreground != last.foreground || cell.background != last.background ||
                cell.blink != last.blink)
                appendColours(out, cell, colours);
            first = false;
            last = cell;
            appendUtf8(out, cp437Unicode[cell.character]);
        }
        out += "\x1b[0m\r\n";
    }
    return out;
}
