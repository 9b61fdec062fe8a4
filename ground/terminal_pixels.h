// Pictures in pixels for terminals that show them: what the terminal can show besides text (the
// sixel or the kitty graphics protocol), found out by asking it, never assumed, and the two
// encodings of a picture. The terminal host and the show command both draw through them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class PixelProtocol { none, sixel, kitty };

struct TerminalAbilities {
    bool kitty = false;                // it answered the graphics protocol's query with OK
    bool sixel = false;                // its device attributes name sixel graphics (4)
    int sixelRegisters = 0;            // colour registers for sixel pictures; 0 when it did not say
    int cellWidth = 0, cellHeight = 0; // a character cell in pixels; 0 when it did not say
};

// Whether to ask at all, and whether to ask the graphics protocol's question, for a terminal
// of this TERM (null when unset), `multiplexed` when TMUX is set. The Linux console shows text
// only; inside tmux or screen the graphics protocol's query would set the window's title, and
// its pictures would not pass.
struct AbilityQuestions {
    bool ask = true;
    bool askKitty = true;
};
AbilityQuestions abilityQuestions(const char* term, bool multiplexed);

// The questions, in the order they are asked: the graphics protocol (unless `askKitty` is
// false), the cell size, the sixel colour registers, and last the device attributes, which
// every terminal answers, so that their answer says all the others have come.
std::string abilityQueries(bool askKitty);
// Takes one answer; true when it was the device attributes, the last one to wait for.
bool noteAnswer(std::string_view reply, TerminalAbilities& abilities);
// Takes the bytes a terminal sent back, however many answers they hold (anything else among
// them, typed keys, is passed over); true when the device attributes were among them.
bool noteAnswers(std::string_view bytes, TerminalAbilities& abilities);
// The protocol to draw pictures with: the kitty protocol where it answered, else sixel where
// the terminal has it with 256 colour registers or more; both need the cell size.
PixelProtocol choosePixels(const TerminalAbilities& abilities);

// The encodings of a picture of 0x00RRGGBB pixels, `width` a row: rows [firstRow, endRow) as a
// sixel image, with a register for each colour (up to 256; past that the last colours share
// the last register) and the pixels of no colour left as they were; the whole picture
// (`height` rows) as a kitty image, compressed, placed at the cursor without moving it. A kitty
// image with an `imageId` replaces the one shown before under that number; with 0 it has none
// and stays beside every other.
std::string sixelImage(const std::vector<uint32_t>& pixels, int width, int firstRow, int endRow);
std::string kittyImage(const std::vector<uint32_t>& pixels, int width, int height, int imageId = 1);
