// The PC's keys for a browser's key events, as the window host gives them for its own: the
// characters and BIOS scan codes that the keyboard buffer holds.
#pragma once

#include "platform/platform.h"

#include <string_view>

// The PC key for a key going down, named as the browser names it (KeyboardEvent.key: "Enter",
// "F5", "ArrowUp", "a", "é"), or no key: a modifier alone, a key the PC keyboard does not have,
// a character code page 437 lacks, a named key with Alt (Alt+F4 and the like are the
// browser's). Ctrl with a letter is its control code (Ctrl+C is 3).
KeyPress pcKeyForBrowserKey(std::string_view key, bool ctrl, bool alt);
