// What the terminal can show besides text: pictures in pixels by the sixel or the kitty
// graphics protocol, found out by asking it at start-up, never assumed.
#pragma once

#include <string>
#include <string_view>

enum class PixelProtocol { None, Sixel, Kitty };

struct TerminalAbilities {
    bool kitty = false;                // it answered the graphics protocol's query with OK
    bool sixel = false;                // its device attributes name sixel graphics (4)
    int sixelRegisters = 0;            // colour registers for sixel pictures; 0 when it did not say
    int cellWidth = 0, cellHeight = 0; // a character cell in pixels; 0 when it did not say
};

// The questions, in the order they are asked: the graphics protocol (unless `askKitty` is
// false), the cell size, the sixel colour registers, and last the device attributes, which
// every terminal answers, so that their answer says all the others have come.
std::string abilityQueries(bool askKitty);
// Takes one answer; true when it was the device attributes, the last one to wait for.
bool noteAnswer(std::string_view reply, TerminalAbilities& abilities);
// The protocol to draw pictures with: the kitty protocol where it answered, else sixel where
// the terminal has it with 256 colour registers or more; both need the cell size.
PixelProtocol choosePixels(const TerminalAbilities& abilities);
