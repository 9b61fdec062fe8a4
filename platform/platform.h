// The services of the PC the program runs on: display, keyboard, mouse driver, DOS files and
// the program runner. The program sees only these operations; the machine behind them is in
// platform/machine/, and a host (window or headless script) feeds and shows it.
//
// Rows and columns count from 1; pixel boxes include both corners. A call that breaks what a
// caller relies on (a rectangle off the screen, a file that cannot be opened for reading)
// is an unhandled platform failure: it ends the program with a message and exit status 255.
#pragma once

#include "ground/file_report.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

enum class VideoMode : int16_t {
    text80x25 = 0x03,     // 80 x 25 text, 16 colours
    mono640x200 = 0x06,   // 640 x 200 two-colour graphics
    colour320x200 = 0x13, // 320 x 200, 256 colours
};

// A screen-rectangle buffer: 32,101 16-bit words (64,202 bytes). saveRect writes, little-endian,
// the width in bits (pixels x 8) in bytes 0-1, the height in rows in bytes 2-3, then one byte per
// pixel row by row from byte 4.
using ScreenBuffer = std::array<int16_t, 32101>;

// One key from pollKey: nothing, one character, or NUL and a scan code.
struct KeyPress {
    bool present = false;
    uint8_t character = 0; // 0 for an extended key
    uint8_t scanCode = 0;  // meaningful when character is 0
};

namespace keys {
inline constexpr uint8_t ctrlC = 3;
inline constexpr uint8_t backspace = 8;
inline constexpr uint8_t tab = 9;
inline constexpr uint8_t enter = 13;
inline constexpr uint8_t escape = 27;
// Scan codes of extended keys, as the PC BIOS gives them.
inline constexpr uint8_t f1 = 59, f2 = 60, f3 = 61, f4 = 62, f5 = 63, f6 = 64, f7 = 65, f8 = 66,
                         f9 = 67, f10 = 68;
inline constexpr uint8_t home = 71, up = 72, pageUp = 73, left = 75, right = 77, end = 79,
                         down = 80, pageDown = 81, insert = 82, del = 83;
inline constexpr uint8_t f11 = 133, f12 = 134;
} // namespace keys

constexpr KeyPress characterKey(uint8_t c) {
    return {true, c, 0};
}
constexpr KeyPress extendedKey(uint8_t scan) {
    return {true, 0, scan};
}

constexpr bool isCharacter(KeyPress k, uint8_t c) {
    return k.present && k.character == c;
}
constexpr bool isExtended(KeyPress k, uint8_t scan) {
    return k.present && k.character == 0 && k.scanCode == scan;
}

// --- Display -----------------------------------------------------------------------------
// Clears the screen. Text mode comes back in the standard colours (light grey on black) with
// the cursor shown at row 1, column 1. Returns false only when the adapter cannot show the
// 256-colour mode; the other modes always succeed.
bool setVideoMode(VideoMode mode);
// Why the last switch to the 256-colour mode failed, in words, for the program's stop report.
std::string videoModeFailure();
// Colour register 0..255 to (r, g, b), each 0..63; visible at once.
void setPaletteEntry(int16_t index, int16_t r, int16_t g, int16_t b);
// The screen to the background colour (graphics: colour 0); cursor to row 1, column 1.
void clearScreen();
// Text mode: foreground 0..15 on background 0..7. 256-colour mode: foreground 0..255 only.
// A background of -1 keeps the current one.
void setTextColour(int16_t foreground, int16_t background = -1);
// Text mode: 25 x 80. 256-colour mode: 25 x 40 cells of 8 x 8 pixels, cell (r, c) at
// x = 8(c-1), y = 8(r-1).
void placeCursor(int16_t row, int16_t column);
void hideCursor();
// Writes at the cursor, moving it on; a line end moves to the start of the next row and
// scrolls the screen up from the last one. In the 256-colour mode each character paints its
// whole 8 x 8 cell: glyph pixels in the text colour, the others colour 0.
void printText(std::string_view text, bool lineEnd);
// 256-colour mode: a filled box and a one-pixel frame, corners inclusive.
void fillBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour);
void drawBoxOutline(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour);
// Copies the rectangle into the buffer (layout above) / puts it back with its top-left at (x, y).
void saveRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ScreenBuffer& buffer);
void restoreRect(int16_t x, int16_t y, const ScreenBuffer& buffer);

// --- Keyboard ----------------------------------------------------------------------------
// Never waits.
KeyPress pollKey();
// Line input at the cursor: writes "? ", shows the text cursor, echoes and edits one line of
// at most 255 characters (Backspace deletes to the left, Escape clears the entry), and on
// Enter moves to the start of the next row. Returns the name taken from the line: leading and
// trailing blanks dropped, a double-quoted name kept whole; a line with anything after its
// name (a comma, text after a closing quote) is answered with "Redo from start" and read
// again. Ctrl+C writes "*Break*" and ends the program with exit status 0.
std::string readLine();

// --- DOS files ---------------------------------------------------------------------------
// Names are matched without regard to case; '/' and '\' both separate directories; "C:" is
// the root of the file system. Channels are 1..15.
struct FileSearch {
    bool failed = false; // the pattern is not an acceptable file name, or its directory is missing
    std::string name;    // the first match as NAME.EXT without its directory, or empty
};
// Plain files only (no hidden files, no directories), with * and ? as DOS matches them.
FileSearch findFirstFile(std::string_view pattern);
// The next match of the last search, or empty when none is left.
std::string findNextFile();

// Opens an existing file for reading; a file that cannot be opened is a platform failure.
void openBinaryFile(std::string_view name, int16_t channel);
// n bytes at a 1-based position, and the next n bytes after the last read. Bytes past the
// end of the file read as 0.
void readBytesAt(int16_t channel, int32_t position, int16_t count, uint8_t* into);
void readBytes(int16_t channel, int16_t count, uint8_t* into);

// Creates a new file for output. It never empties a file that exists: a name that is taken
// (whatever the case of its letters) answers `nameTaken` and nothing is touched.
FileReport createTextFile(std::string_view name, int16_t channel);
// Appends the bytes unchanged, and CR LF on request; no automatic line breaks.
FileReport writeText(int16_t channel, std::string_view text, bool lineEnd);
// Writes out what is buffered and closes; adds nothing to the file.
FileReport closeFile(int16_t channel);
// The program cannot read the picture open on this channel and is about to say so on its own
// screen: the host may say in its own frame how to make a picture the program opens. Nothing
// the program shows changes.
void pictureRefused(int16_t channel);
// Closes a file created by createTextFile and removes it, so that no partial output stays;
// after a closeFile that answered `failed` it removes what that close left.
void discardFile(int16_t channel);

// --- Programs ----------------------------------------------------------------------------
// Runs one of the system's own programs (such as "readgif.exe") with one argument and waits
// for it to end; the display keeps what it drew. The program is started directly, never
// through a shell, so nothing in the argument can change what runs. A program that cannot be
// found leaves "Bad command or file name" on the screen, as the command interpreter would.
// The argument is passed whole: with no command interpreter in between, DOS's limit of 124
// characters on a command line does not apply, and a long picture name still loads.
void runCommand(std::string_view program, std::string_view argument);

// --- Mouse driver ------------------------------------------------------------------------
struct MouseRegisters {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};
// Raises interrupt 33h with the four registers and gives back what the driver leaves in them.
void mouseInterrupt(MouseRegisters& registers);
// One byte of the PC's memory, such as the interrupt-vector table at 0:0000.
uint8_t readVectorByte(uint16_t segment, uint16_t offset);

// --- End ---------------------------------------------------------------------------------
// Closes every open file and returns to the operating system with exit status 0.
[[noreturn]] void endProgram();
