#include "ansiview/terminal.h"

#include "ground/ansi_codes.h"
#include "ground/cp437.h"
#include "ground/font.h"
#include "ground/shades.h"
#include "ground/vga.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <limits>

namespace {

constexpr uint8_t fullBlockCharacter = 219;
constexpr char32_t upperHalfBlock = 0x2580;

// What one terminal cell is drawn with: a colour either as a VGA text colour (0..15) or as
// 0x00RRGGBB, whichever the style writes.
struct Paint {
    uint32_t foreground = 0, background = 0;
    bool blink = false;
    bool operator==(const Paint&) const = default;
};

void appendNumber(std::string& out, int n) {
    out += std::to_string(n);
}

int channel(uint32_t rgb, int shift) {
    return int(rgb >> shift & 255);
}

long distanceBetween(uint32_t a, uint32_t b) {
    long sum = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        long d = channel(a, shift) - channel(b, shift);
        sum += d * d;
    }
    return sum;
}

// The entry of the 256-colour palette nearest to a colour, from its 6 x 6 x 6 cube (16..231)
// and its 24 greys (232..255); its first 16 are the terminal's own, set by the user.
int paletteEntry(uint32_t rgb) {
    constexpr int levels[6] = {0, 95, 135, 175, 215, 255};
    int cube = 16;
    uint32_t cubeColour = 0;
    for (int shift = 16, weight = 36; shift >= 0; shift -= 8, weight /= 6) {
        int c = channel(rgb, shift), nearest = 0;
        for (int i = 1; i < 6; ++i)
            if (std::abs(levels[i] - c) < std::abs(levels[nearest] - c))
                nearest = i;
        cube += nearest * weight;
        cubeColour |= uint32_t(levels[nearest]) << shift;
    }
    int mean = (channel(rgb, 0) + channel(rgb, 8) + channel(rgb, 16)) / 3;
    int grey = std::clamp((mean - 8 + 5) / 10, 0, 23), level = 8 + 10 * grey;
    uint32_t greyColour = uint32_t(level) * 0x010101u;
    return distanceBetween(rgb, greyColour) < distanceBetween(rgb, cubeColour) ? 232 + grey : cube;
}

// The whole attribute every time it changes, from a reset: a terminal's bold or blink from a
// cell before never leaks into the next.
void appendPaint(std::string& out, const Paint& paint, TerminalColours colours) {
    if (colours == TerminalColours::none)
        return;
    out += "\x1b[0";
    if (colours == TerminalColours::rgb) {
        out += ';';
        appendRgbCode(out, 38, paint.foreground);
        out += ';';
        appendRgbCode(out, 48, paint.background);
    } else if (colours == TerminalColours::palette256) {
        out += ";38;5;";
        appendNumber(out, paletteEntry(paint.foreground));
        out += ";48;5;";
        appendNumber(out, paletteEntry(paint.background));
    } else {
        out += ';';
        appendNumber(out, (paint.foreground >= 8 ? 90 : 30) +
                              ansiColourOrder(int(paint.foreground & 7)));
        out += ';';
        appendNumber(out, (paint.background >= 8 ? 100 : 40) +
                              ansiColourOrder(int(paint.background & 7)));
    }
    if (paint.blink)
        out += ";5";
    out += 'm';
}

// Writes cells one after another, a colour code only where the paint changes.
struct RowWriter {
    std::string& out;
    TerminalColours colours;
    bool first = true;
    Paint last;

    // A blank shows only its background, so the foreground it is written with is any.
    void put(const Paint& paint, char32_t character) {
        bool same = character == U' ' ? paint.background == last.background : paint == last;
        if (first || !same) {
            appendPaint(out, paint, colours);
            last = paint;
        }
        first = false;
        appendUtf8(out, character);
    }
    void end() { out += colours == TerminalColours::none ? "\r\n" : "\x1b[0m\r\n"; }
};

// A VGA text colour as the paint of these colours holds it: its levels, where the terminal is
// given levels, else its number.
uint32_t colourFor(int attributeColour, TerminalColours colours) {
    bool levels = colours == TerminalColours::rgb || colours == TerminalColours::palette256;
    return levels ? vgaColour(attributeColour) : uint32_t(attributeColour);
}

void appendCellRow(const AnsiPicture& picture, TerminalColours colours, int row, std::string& out) {
    RowWriter writer{out, colours, true, {}};
    for (int column = 0; column < picture.usedColumns; ++column) {
        const AnsiCell& cell = picture.at(row, column);
        // A blinking block keeps its glyph: only the foreground blinks. Without colours the
        // block is its glyph.
        if (cell.character == fullBlockCharacter && !cell.blink &&
            colours != TerminalColours::none) {
            uint32_t colour = colourFor(cell.foreground, colours);
            writer.put({colour, colour, false}, U' ');
            continue;
        }
        writer.put(
            {colourFor(cell.foreground, colours), colourFor(cell.background, colours), cell.blink},
            cp437Unicode[cell.character]);
    }
    writer.end();
}

// The VGA text colour nearest to a colour, for a terminal of 16 colours.
uint32_t nearestTextColour(uint32_t rgb) {
    int best = 0;
    long bestDistance = std::numeric_limits<long>::max();
    for (int c = 0; c < 16; ++c) {
        long distance = distanceBetween(rgb, vgaColour(c));
        if (distance < bestDistance)
            best = c, bestDistance = distance;
    }
    return uint32_t(best);
}

void appendHalvesRow(const AnsiPicture& picture, TerminalColours colours, int row,
                     std::string& out) {
    RowWriter writer{out, colours, true, {}};
    int upper = 2 * row, lower = 2 * row + 1;
    for (int column = 0; column < picture.usedColumns; ++column) {
        uint32_t top = seenColour(picture.at(upper, column), picture.lineHeight);
        // Below the last line of a picture of odd height lies the screen's black.
        uint32_t bottom =
            lower < picture.rows ? seenColour(picture.at(lower, column), picture.lineHeight) : 0;
        if (colours == TerminalColours::sixteen)
            top = nearestTextColour(top), bottom = nearestTextColour(bottom);
        if (top == bottom)
            writer.put({top, top, false}, U' ');
        else
            writer.put({top, bottom, false}, upperHalfBlock);
    }
    writer.end();
}

} // namespace

int terminalRows(const AnsiPicture& picture, bool halves) {
    return halves ? (picture.rows + 1) / 2 : picture.rows;
}

void appendTerminalRow(const AnsiPicture& picture, const TerminalStyle& style, int row,
                       std::string& out) {
    if (style.halves && style.colours != TerminalColours::none)
        appendHalvesRow(picture, style.colours, row, out);
    else
        appendCellRow(picture, style.colours, row, out);
}

uint32_t seenColour(const AnsiCell& cell, int lineHeight) {
    const std::array<uint8_t, 3>& fg = textColours[cell.foreground & 15];
    const std::array<uint8_t, 3>& bg = textColours[cell.background & 15];
    int16_t shade =
        cell.character == fullBlockCharacter ? fullBlock : int16_t(180 - cell.character);
    if (shade == darkShade || shade == mediumShade || shade == lightShade) {
        std::array<uint8_t, 3> mixed{};
        for (size_t i = 0; i < 3; ++i)
            mixed[i] = uint8_t(mixChannel(fg[i], bg[i], shade));
        return displayColour(mixed);
    }
    const uint8_t* glyph =
        (lineHeight == 8 ? font8x8.data() : font8x16.data()) + size_t(cell.character) * lineHeight;
    int lit = 0;
    for (int r = 0; r < lineHeight; ++r)
        lit += std::popcount(glyph[r]);
    int dots = 8 * lineHeight;
    uint32_t front = displayColour(fg), back = displayColour(bg), out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int f = channel(front, shift), b = channel(back, shift);
        out |= uint32_t(b + ((f - b) * lit + (f > b ? dots / 2 : -dots / 2)) / dots) << shift;
    }
    return out;
}
