// The VGA adapter: the mode, 256 colour registers of 6-bit levels, the 320 x 200 index frame
// (640 x 200 in the two-colour mode), and the 80 x 25 text screen with its cursor.
#pragma once

#include "ground/vga.h"
#include "platform/platform.h"

#include <array>
#include <cstdint>
#include <string_view>

inline constexpr int frameWidth = 320;
inline constexpr int frameHeight = 200;
inline constexpr int monoWidth = 640;
inline constexpr int textColumns = 80;
inline constexpr int textRows = 25;
inline constexpr int graphicsColumns = 40;

struct TextCell {
    uint8_t character = ' ';
    uint8_t attribute = 7; // foreground in bits 0..3, background in bits 4..6
};

class Video {
  public:
    VideoMode mode = VideoMode::text80x25;
    std::array<std::array<uint8_t, 3>, 256> dac{}; // R, G, B, 0..63
    // 320 x 200 indices in the 256-colour mode; 640 x 200 pixels of 0 or 1 in the two-colour mode.
    std::array<uint8_t, monoWidth * frameHeight> frame{};
    std::array<TextCell, textColumns * textRows> text{};
    int cursorRow = 1; // 1-based
    int cursorColumn = 1;
    bool cursorVisible = true;
    uint8_t textAttribute = 7;   // text mode
    uint8_t graphicsColour = 15; // 256-colour mode text colour
    int64_t pixelsWritten = 0;   // for the benchmarks: work done by drawing

    void setMode(VideoMode newMode);
    void clear();
    void setColour(int16_t foreground, int16_t background);
    void moveCursor(int row, int column);
    void print(std::string_view text, bool lineEnd);
    // Moves the cursor back over the last character written and blanks it (line editing).
    void eraseBack();
    void fill(int x1, int y1, int x2, int y2, int colour);
    void outline(int x1, int y1, int x2, int y2, int colour);
    void save(int x1, int y1, int x2, int y2, ScreenBuffer& buffer) const;
    void restore(int x, int y, const ScreenBuffer& buffer);

    int rows() const { return textRows; }
    int columns() const { return mode == VideoMode::colour320x200 ? graphicsColumns : textColumns; }
    uint8_t pixel(int x, int y) const { return frame[y * frameWidth + x]; }
    TextCell& cell(int row, int column) { return text[(row - 1) * textColumns + (column - 1)]; }
    const TextCell& cell(int row, int column) const {
        return text[(row - 1) * textColumns + (column - 1)];
    }

  private:
    void homeCursor();
    void putCharacter(uint8_t c);
    void newLine();
    void scrollUp();
    void paintGlyph(int row, int column, uint8_t c);
    bool pendingWrap = false;
};

// The default 256-colour palette (its first 16 are the text colours of ground/vga.h).
void loadDefaultPalette(std::array<std::array<uint8_t, 3>, 256>& dac);
