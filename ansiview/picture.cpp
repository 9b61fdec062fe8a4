/*
 * Interprets the bytes of an ANSI picture as cursor moves, attribute changes and glyphs, and
 * builds the grid of cells they leave. AnsiPictureReading passes each byte to a Console, a
 * three-state machine that either handles it as text or collects an escape sequence and performs
 * it at its final byte. The Console lives in State between calls and writes straight into the
 * picture beside it, so a sequence may be split between two blocks. finish moves the picture out,
 * so it comes last and once.
 */
#include "ansiview/picture.h"

#include "ground/ansi_codes.h"

#include <algorithm>
#include <array>

namespace {

constexpr uint8_t escape = 27;
constexpr uint8_t endOfFile = 26;
constexpr int maxParameters = 16;
constexpr int tabWidth = 8;

enum class Reading { text, escape, sequence };

// The console that the bytes drive: ANSI.SYS's cursor and attribute over a screen that grows
// downwards as the picture goes.
struct Console {
    AnsiPicture& picture;
    int width; // where lines wrap: the picture's width, kept or not
    int row = 0, column = 0;
    int savedRow = 0, savedColumn = 0;
    bool wrapPending = false;
    // The attribute: ANSI.SYS keeps bold, blink, reverse and hidden apart from the colours.
    uint8_t foreground = 7, background = 0;
    bool bold = false, blink = false, reverse = false, hidden = false;
    Reading reading = Reading::text;
    std::array<int, maxParameters> parameters{};
    int parameterCount = 0;
    bool parameterStarted = false;

    void feed(uint8_t byte);
    void text(uint8_t byte);
    void put(uint8_t character);
    void sequenceByte(uint8_t byte);
    void perform(uint8_t final);
    void selectRendition();
    void lineFeed();
    AnsiCell currentCell(uint8_t character) const;
    void touch(int r, int c);
    // With nothing written yet this is row 49; with 100 lines written, row 149.
    int lowestReachable() const {
        return std::min(tallestPicture - 1, picture.rows + furthestMoveDown - 1);
    }
    AnsiCell& cell(int r, int c);
    // A missing parameter and a 0 both give the default, so ESC[H and ESC[0;0H go to the same
    // cell.
    int parameter(int i, int otherwise) const {
        return i < parameterCount && parameters[i] > 0 ? parameters[i] : otherwise;
    }
};

// Grows the grid to include row r, the new cells being blanks in the default colours. The
// reference holds only until the next growth, and c must be below picture.columns or it would land
// in the next row.
AnsiCell& Console::cell(int r, int c) {
    size_t needed = size_t(r + 1) * picture.columns;
    if (picture.cells.size() < needed)
        picture.cells.resize(needed);
    return picture.cells[size_t(r) * picture.columns + c];
}

void Console::touch(int r, int c) {
    picture.rows = std::max(picture.rows, r + 1);
    picture.usedColumns = std::max(picture.usedColumns, std::min(c, picture.columns - 1) + 1);
}

// The order matters: reverse swaps the colours first, with bold brightening whichever ends up in
// front, then blink may brighten the background, and hidden copies that final background.
// Foreground 4, background 1, bold and reverse give 9 on 4.
AnsiCell Console::currentCell(uint8_t character) const {
    uint8_t fg = foreground + (bold ? 8 : 0), bg = background;
    if (reverse)
        fg = background + (bold ? 8 : 0), bg = foreground;
    if (blink && picture.iceColours)
        bg += 8;
    if (hidden)
        fg = bg;
    return AnsiCell{character, fg, bg, blink && !picture.iceColours};
}

void Console::lineFeed() {
    if (row < tallestPicture - 1)
        ++row;
}

void Console::put(uint8_t character) {
    if (wrapPending) {
        wrapPending = false;
        column = 0;
        lineFeed();
    }
    // Columns past the kept width are not stored, but the cursor still passes over them so that
    // lines wrap at the picture's own width.
    if (column < picture.columns) {
        cell(row, column) = currentCell(character);
        touch(row, column);
    }
    if (column < width - 1)
        ++column;
    else
        wrapPending = true;
}

void Console::text(uint8_t byte) {
    switch (byte) {
    case escape:
        reading = Reading::escape;
        return;
    case '\r':
        column = 0;
        wrapPending = false;
        return;
    case '\n':
        lineFeed();
        wrapPending = false;
        return;
    case 8: // backspace
        if (column > 0)
            --column;
        wrapPending = false;
        return;
    case '\t':
        // From column 10 the next stop is 16; from 76 on a width of 80 it would be 80, so it is
        // held at 79.
        column = std::min(width - 1, (column / tabWidth + 1) * tabWidth);
        wrapPending = false;
        return;
    case 7: // the bell
        return;
    default:
        put(byte);
    }
}

void Console::feed(uint8_t byte) {
    switch (reading) {
    case Reading::text:
        text(byte);
        return;
    case Reading::escape:
        if (byte == '[') {
            reading = Reading::sequence;
            parameters.fill(0);
            parameterCount = 0;
            parameterStarted = false;
        } else {
            reading = Reading::text; // a lone ESC is dropped with the byte after it
        }
        return;
    case Reading::sequence:
        sequenceByte(byte);
        return;
    }
}

void Console::sequenceByte(uint8_t byte) {
    if (byte >= '0' && byte <= '9') {
        if (!parameterStarted) {
            parameterStarted = true;
            ++parameterCount;
        }
        if (parameterCount <= maxParameters) {
            int& p = parameters[parameterCount - 1];
            // The digits build the number, 1 then 12 for "12"; the cap keeps a long run of digits
            // from overflowing.
            p = std::min(p * 10 + (byte - '0'), 9999);
        }
    } else if (byte == ';') {
        if (!parameterStarted)
            ++parameterCount; // an empty parameter, as 0
        parameterStarted = false;
    } else if (byte >= 0x40 && byte <= 0x7E) {
        // The count can have run past the array, and selectRendition reads that many entries.
        parameterCount = std::min(parameterCount, maxParameters);
        perform(byte);
        reading = Reading::text;
    } else if (byte < 0x20 || byte > 0x7E) {
        reading = Reading::text; // not a sequence after all
    }
    // '?', '=' and the like (mode settings) are read and ignored with their sequence.
}

void Console::selectRendition() {
    if (parameterCount == 0)
        parameterCount = 1; // ESC[m is ESC[0m
    for (int i = 0; i < parameterCount; ++i) {
        int code = parameters[i];
        if (code == 0) {
            foreground = 7, background = 0;
            bold = blink = reverse = hidden = false;
        } else if (code == 1) {
            bold = true;
        } else if (code == 5) {
            blink = true;
        } else if (code == 7) {
            reverse = true;
        } else if (code == 8) {
            hidden = true;
        } else if (code >= 30 && code <= 37) {
            // The colour arrives in ANSI order and is kept in attribute order: 34, blue, becomes
            // 1.
            foreground = uint8_t(ansiColourOrder(code - 30));
        } else if (code >= 40 && code <= 47) {
            background = uint8_t(ansiColourOrder(code - 40));
        }
    }
}

void Console::perform(uint8_t final) {
    int lastColumn = width - 1;
    // A colour change between the last column's glyph and the next one must not cancel the pending
    // wrap, or the next glyph would overwrite that column. The other finals cancel it.
    if (final != 'm')
        wrapPending = false;
    switch (final) {
    case 'm':
        selectRendition();
        break;
    case 'H':
    case 'f':
        row = std::min(parameter(0, 1) - 1, lowestReachable());
        column = std::min(parameter(1, 1), width) - 1;
        break;
    case 'A':
        row = std::max(0, row - parameter(0, 1));
        break;
    case 'B':
        // Line feeds may already have taken the cursor below the reachable limit; the max keeps a
        // move down from pulling it back up.
        row = std::max(row, std::min(lowestReachable(), row + parameter(0, 1)));
        break;
    case 'C':
        column = std::min(lastColumn, column + parameter(0, 1));
        break;
    case 'D':
        column = std::max(0, column - parameter(0, 1));
        break;
    case 's':
        savedRow = row, savedColumn = column;
        break;
    case 'u':
        row = savedRow, column = savedColumn;
        break;
    case 'J':
        if (parameterCount > 0 && parameters[0] == 2) {
            picture.cells.clear();
            picture.rows = picture.usedColumns = 0;
            row = column = 0;
        }
        break;
    case 'K':
        for (int c = column; c <= std::min(lastColumn, picture.columns - 1); ++c)
            cell(row, c) = currentCell(' ');
        // The erased cells show only where their background is not the screen's black.
        touch(row, currentCell(' ').background != 0 ? lastColumn : column);
        break;
    default:
        break;
    }
}

} // namespace

int lineHeightFor(const Sauce& sauce, int rows) {
    const std::string& font = sauce.font;
    if (!font.empty()) {
        // "IBM VGA50" and "IBM EGA43" are the 8 x 8 font's screens of 50 and 43 lines.
        bool eightHigh = font.size() >= 2 && (font.ends_with("50") || font.ends_with("43"));
        return eightHigh ? 8 : 16;
    }
    return rows == 50 ? 8 : 16;
}

// picture is declared before console, which is bound to it by reference. State stays at one heap
// address, so that reference holds for the whole reading.
struct AnsiPictureReading::State {
    AnsiPicture picture;
    Console console;
    size_t read = 0; // the file's bytes fed so far
    bool ended = false;
    explicit State(int width) : console{picture, width} {}
};

AnsiPictureReading::AnsiPictureReading(const Sauce& sauce) {
    int width = sauce.width > 0 ? sauce.width : 80;
    state = std::make_unique<State>(width);
    AnsiPicture& picture = state->picture;
    picture.sauce = sauce;
    // A width of 200 keeps 160 columns while the console still wraps at 200.
    picture.columns = std::min(width, widestPicture);
    if (width > widestPicture)
        picture.clippedFrom = width;
    picture.iceColours = sauce.iceColours;
}

AnsiPictureReading::~AnsiPictureReading() = default;

bool AnsiPictureReading::feed(std::string_view bytes) {
    State& s = *state;
    size_t end = s.picture.sauce.pictureEnd;
    for (size_t i = 0; i < bytes.size() && !s.ended; ++i, ++s.read) {
        uint8_t byte = uint8_t(bytes[i]);
        s.ended = s.read >= end || byte == endOfFile;
        if (!s.ended)
            s.console.feed(byte);
    }
    // Lets the caller stop as soon as the end is reached, without offering one more byte.
    s.ended = s.ended || s.read >= end;
    return !s.ended;
}

AnsiPicture AnsiPictureReading::finish() {
    AnsiPicture& picture = state->picture;
    // An erase beyond the kept columns can count a row without storing its cells; the resize gives
    // at() a full grid.
    picture.cells.resize(size_t(picture.rows) * picture.columns);
    // The record's line count goes before the counted one: 50 there picks the 8 x 8 font even when
    // 48 lines are written, if the record names no font.
    int rows = picture.sauce.lines > 0 ? picture.sauce.lines : picture.rows;
    picture.lineHeight = lineHeightFor(picture.sauce, rows);
    return std::move(picture);
}

AnsiPicture readAnsiPicture(std::string_view file) {
    AnsiPictureReading reading(readSauce(file));
    reading.feed(file);
    return reading.finish();
}

std::string clippedWidthWarning(const AnsiPicture& picture) {
    if (picture.clippedFrom <= 0)
        return {};
    return "warning: the SAUCE record's width of " + std::to_string(picture.clippedFrom) +
           " columns is wider than ANSI art; only the first " + std::to_string(widestPicture) +
           " are drawn";
}
