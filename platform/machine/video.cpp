/*
 * Keeps the state of the display adapter and draws on it: characters into the text cells or, in
 * the 256-colour mode, as glyphs into the frame, and boxes straight into the frame. Printed text
 * runs from print through putCharacter to newLine and scrollUp, sharing the cursor and the
 * pendingWrap flag that puts off a wrap. The box operations check their corners before they touch
 * the frame, and a box that fails ends in platformFailure. The mode decides the number of columns,
 * how much of the frame is in use and what a printed character changes.
 */
#include "platform/machine/video.h"

#include "ground/font.h"
#include "platform/failure.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

namespace {

bool insideFrame(int x, int y) {
    return x >= 0 && x < frameWidth && y >= 0 && y < frameHeight;
}

// Kept out of line so that building the message adds no code to the check inlined at each call.
[[noreturn, gnu::cold, gnu::noinline]] void boxOffScreen(const char* what, int x1, int y1, int x2,
                                                         int y2) {
    platformFailure(std::string(what) + ": the box (" + std::to_string(x1) + ", " +
                    std::to_string(y1) + ")-(" + std::to_string(x2) + ", " + std::to_string(y2) +
                    ") leaves the 320 x 200 screen");
}

// Inline where it is called: the preview checks thousands of boxes a screen.
inline void requireBox(const char* what, int x1, int y1, int x2, int y2) {
    // With the corners in order and both inside, every pixel between them is inside too, so
    // callers index the frame without further tests. A box reaching x = 320 fails, as the last
    // column is 319.
    if (x1 > x2 || y1 > y2 || !insideFrame(x1, y1) || !insideFrame(x2, y2)) [[unlikely]]
        boxOffScreen(what, x1, y1, x2, y2);
}

// Even offsets are the low half of a word and odd ones the high half, whatever the host's byte
// order: offset 5 is the high byte of word 2. Only hosts that are not little-endian need this.
[[maybe_unused]] void putBufferByte(ScreenBuffer& buffer, int32_t offset, uint8_t value) {
    auto word = static_cast<uint16_t>(buffer[offset / 2]);
    word = offset % 2 == 0 ? uint16_t((word & 0xFF00) | value)
                           : uint16_t((word & 0x00FF) | value << 8);
    buffer[offset / 2] = static_cast<int16_t>(word);
}

[[maybe_unused]] uint8_t getBufferByte(const ScreenBuffer& buffer, int32_t offset) {
    auto word = static_cast<uint16_t>(buffer[offset / 2]);
    return static_cast<uint8_t>(offset % 2 == 0 ? word & 0xFF : word >> 8);
}

constexpr int32_t bufferBytes = int32_t(sizeof(ScreenBuffer));

// The bytes of the frame a mode draws on. No mode writes past its own, so the frame past the
// current mode's bytes is always zero and a clear need not touch it.
int32_t frameBytesUsed(VideoMode mode) {
    // 128,000 bytes in the two-colour mode, 64,000 otherwise.
    return mode == VideoMode::mono640x200 ? monoWidth * frameHeight : frameWidth * frameHeight;
}

} // namespace

void Video::setMode(VideoMode newMode) {
    // Must come before the mode changes: the extent to clear is that of the mode being left. Going
    // from 640 x 200 to 320 x 200 with the new extent would leave the second 64,000 bytes dirty.
    std::fill_n(frame.begin(), frameBytesUsed(mode), uint8_t(0));
    mode = newMode;
    if (mode == VideoMode::colour320x200)
        loadDefaultPalette(dac);
    // Set before the text fill below, which takes its blanks' colours from textAttribute.
    textAttribute = 7;
    graphicsColour = 15;
    cursorVisible = true;
    if (mode == VideoMode::text80x25)
        text.fill(TextCell{' ', textAttribute});
    homeCursor();
}

// Unlike setMode, this keeps the colours, so blank text cells take the background now in force.
void Video::clear() {
    if (mode == VideoMode::text80x25) {
        text.fill(TextCell{' ', textAttribute});
    } else {
        std::fill_n(frame.begin(), frameBytesUsed(mode), uint8_t(0));
    }
    homeCursor();
}

void Video::homeCursor() {
    cursorRow = 1;
    cursorColumn = 1;
    pendingWrap = false;
}

void Video::setColour(int16_t foreground, int16_t background) {
    if (mode == VideoMode::colour320x200) {
        graphicsColour = uint8_t(foreground & 0xFF);
        return;
    }
    // A negative background keeps the present one: attribute 0x17 with foreground 14 and
    // background -1 becomes 0x1E.
    uint8_t bg = background < 0 ? uint8_t((textAttribute >> 4) & 7) : uint8_t(background & 7);
    textAttribute = uint8_t((bg << 4) | (foreground & 15));
}

void Video::moveCursor(int row, int column) {
    if (row < 1 || row > rows() || column < 1 || column > columns()) {
        platformFailure("placeCursor: row " + std::to_string(row) + ", column " +
                        std::to_string(column) + " is off the screen");
    }
    cursorRow = row;
    cursorColumn = column;
    // A wrap still owed from the old position would otherwise send the next character to a new row
    // instead of the place just chosen.
    pendingWrap = false;
}

void Video::print(std::string_view s, bool lineEnd) {
    for (char c : s)
        putCharacter(static_cast<uint8_t>(c));
    // newLine also drops a pending wrap, so a line of exactly 80 characters with a line end moves
    // down one row, not two.
    if (lineEnd)
        newLine();
}

void Video::eraseBack() {
    // While a wrap is pending the cursor still stands on the last character written, so dropping
    // the flag is enough. Otherwise it steps left, or from column 1 to the end of the row above;
    // at row 1, column 1 it stays and that cell is blanked.
    if (pendingWrap) {
        pendingWrap = false;
    } else if (cursorColumn > 1) {
        --cursorColumn;
    } else if (cursorRow > 1) {
        --cursorRow;
        cursorColumn = columns();
    }
    if (mode == VideoMode::text80x25) {
        cell(cursorRow, cursorColumn) = TextCell{' ', textAttribute};
    } else if (mode == VideoMode::colour320x200) {
        paintGlyph(cursorRow, cursorColumn, ' ');
    }
}

// A character written in the last column leaves the cursor there until the next character
// needs the room, so that filling the bottom row does not scroll the screen.
void Video::putCharacter(uint8_t c) {
    if (pendingWrap)
        newLine();
    if (mode == VideoMode::text80x25) {
        cell(cursorRow, cursorColumn) = TextCell{c, textAttribute};
    } else if (mode == VideoMode::colour320x200) {
        paintGlyph(cursorRow, cursorColumn, c);
    }
    if (cursorColumn == columns()) {
        pendingWrap = true;
    } else {
        ++cursorColumn;
    }
}

void Video::newLine() {
    pendingWrap = false;
    cursorColumn = 1;
    // On the last row the picture moves and the cursor row does not.
    if (cursorRow == rows()) {
        scrollUp();
    } else {
        ++cursorRow;
    }
}

void Video::scrollUp() {
    if (mode == VideoMode::text80x25) {
        // Source and destination overlap; copying forward is right because the destination starts
        // first. The freed row gets the current attribute.
        std::copy(text.begin() + textColumns, text.end(), text.begin());
        std::fill(text.end() - textColumns, text.end(), TextCell{' ', textAttribute});
    } else if (mode == VideoMode::colour320x200) {
        // One text row is 8 pixel rows, so 192 rows move up and the last 8 become colour 0.
        std::copy(frame.begin() + 8 * frameWidth, frame.begin() + frameHeight * frameWidth,
                  frame.begin());
        std::fill(frame.begin() + (frameHeight - 8) * frameWidth,
                  frame.begin() + frameHeight * frameWidth, 0);
    }
}

void Video::paintGlyph(int row, int column, uint8_t c) {
    // Row 25, column 40 starts at (312, 192), so the last cell ends exactly at the frame's corner.
    int x0 = 8 * (column - 1), y0 = 8 * (row - 1);
    for (int r = 0; r < 8; ++r) {
        uint8_t bits = font8x8[c * 8 + r];
        for (int b = 0; b < 8; ++b) {
            // The top bit is the leftmost pixel. Clear bits write 0, which wipes whatever the cell
            // held before.
            frame[(y0 + r) * frameWidth + x0 + b] = (bits & (0x80 >> b)) ? graphicsColour : 0;
        }
    }
    pixelsWritten += 64;
}

void Video::fill(int x1, int y1, int x2, int y2, int colour) {
    requireBox("fillBox", x1, y1, x2, y2);
    auto value = uint8_t(colour);
    int width = x2 - x1 + 1;
    uint8_t* row = frame.data() + y1 * frameWidth + x1;
    // The preview's cells are boxes 4 pixels wide, thousands to a screen: a row of 4 to 8
    // bytes is two (overlapping) 4-byte stores, cheaper than a call to memset.
    uint32_t four = value * 0x01010101u;
    for (int y = y1; y <= y2; ++y, row += frameWidth) {
        if (width >= 4 && width <= 8) {
            std::memcpy(row, &four, 4);
            // Ends on the row's last byte: at width 6 the stores cover bytes 0 to 3 and 2 to 5,
            // and at width 4 they coincide.
            std::memcpy(row + width - 4, &four, 4);
        } else {
            std::memset(row, value, size_t(width));
        }
    }
    pixelsWritten += int64_t(x2 - x1 + 1) * (y2 - y1 + 1);
}

void Video::outline(int x1, int y1, int x2, int y2, int colour) {
    requireBox("drawBoxOutline", x1, y1, x2, y2);
    for (int x = x1; x <= x2; ++x) {
        frame[y1 * frameWidth + x] = uint8_t(colour);
        frame[y2 * frameWidth + x] = uint8_t(colour);
    }
    for (int y = y1; y <= y2; ++y) {
        frame[y * frameWidth + x1] = uint8_t(colour);
        frame[y * frameWidth + x2] = uint8_t(colour);
    }
}

void Video::save(int x1, int y1, int x2, int y2, ScreenBuffer& buffer) const {
    requireBox("saveRect", x1, y1, x2, y2);
    int width = x2 - x1 + 1, height = y2 - y1 + 1;
    // The 4 bytes are the header. A full screen needs 4 + 64,000 = 64,004 of the buffer's 64,202
    // bytes.
    if (4 + int32_t(width) * height > bufferBytes)
        platformFailure("saveRect: the box does not fit its buffer");
    // The width is stored in bits, so 320 pixels become 2560, and restore divides by 8 again.
    buffer[0] = int16_t(width * 8);
    buffer[1] = int16_t(height);
    int32_t at = 4;
    for (int y = y1; y <= y2; ++y) {
        // On a little-endian host the buffer's words hold their bytes in layout order, so a
        // row is one copy (the preview scrolls through this many times a second).
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(reinterpret_cast<uint8_t*>(buffer.data()) + at, &frame[y * frameWidth + x1],
                        size_t(width));
            at += width;
        } else {
            for (int x = x1; x <= x2; ++x)
                putBufferByte(buffer, at++, frame[y * frameWidth + x]);
        }
    }
}

void Video::restore(int x, int y, const ScreenBuffer& buffer) {
    // Read as unsigned, the sizes are at most 8191 and 65,535, so their product fits in 32 bits
    // for the test below.
    int width = static_cast<uint16_t>(buffer[0]) / 8, height = static_cast<uint16_t>(buffer[1]);
    if (width < 1 || height < 1 || 4 + int32_t(width) * height > bufferBytes) {
        platformFailure("restoreRect: the buffer holds no saved box");
    }
    // The size comes from the buffer and the position from the caller, so the box is checked at
    // its new place before any row is copied.
    requireBox("restoreRect", x, y, x + width - 1, y + height - 1);
    int32_t at = 4;
    for (int row = 0; row < height; ++row) {
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&frame[(y + row) * frameWidth + x],
                        reinterpret_cast<const uint8_t*>(buffer.data()) + at, size_t(width));
            at += width;
        } else {
            for (int col = 0; col < width; ++col)
                frame[(y + row) * frameWidth + x + col] = getBufferByte(buffer, at++);
        }
    }
    pixelsWritten += int64_t(width) * height;
}
