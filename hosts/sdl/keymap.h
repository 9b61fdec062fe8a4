// The PC's keys for SDL's key events: the characters and BIOS scan codes that the keyboard
// buffer holds. Printable characters come from text input (so Shift, Caps Lock and the
// keyboard layout act as typed); key-down events give the keys that have no text.
#pragma once

#include "platform/platform.h"

#include <SDL.h>

#include <array>
#include <string_view>

// The PC key for a key going down, or no key: a modifier alone, a key whose character comes
// as text input, or a key the PC keyboard does not have.
KeyPress pcKeyFor(const SDL_Keysym& key);

// The PC characters for a piece of typed text; characters code page 437 lacks are left out.
struct TypedCharacters {
    std::array<uint8_t, SDL_TEXTINPUTEVENT_TEXT_SIZE> bytes{};
    int count = 0;
};
TypedCharacters pcCharactersFor(std::string_view utf8);

// The keys the host keeps for itself rather than giving them to the program.
bool isFullScreenToggle(const SDL_Keysym& key); // Alt+Enter
bool isScreenshotKey(const SDL_Keysym& key);    // F12
