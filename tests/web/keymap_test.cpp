// The browser's key names as the PC's keys.
#include "hosts/web/keymap.h"

#include <gtest/gtest.h>

namespace {

// A browser key with its modifiers and the PC key it must become. Shift has no field because the
// key text already carries its effect: "a" and "A" are separate rows.
struct KeyCase {
    const char* what;
    // UTF-8 text, either a key's name or the character typed: the two bytes C3 A9 are one e acute,
    // expected as the single code 130.
    const char* key; // KeyboardEvent.key
    // With ctrl alone, a letter of either case expects its place in the alphabet: "c" gives 3 and
    // "Z" gives 26.
    bool ctrl, alt;
    KeyPress expected;
};

// Expected where the program must receive no key. Its character and scan code are compared too, so
// a rejected key must come back blank and not merely marked absent.
constexpr KeyPress none{};

TEST(WebKeyMap, BrowserKeysBecomeThePcKeys) {
    const KeyCase cases[] = {
        {"Enter", "Enter", false, false, characterKey(13)},
        {"Escape", "Escape", false, false, characterKey(27)},
        {"Backspace", "Backspace", false, false, characterKey(8)},
        {"Tab", "Tab", false, false, characterKey(9)},
        {"F1", "F1", false, false, extendedKey(59)},
        {"F5, which the page keeps from reloading", "F5", false, false, extendedKey(63)},
        {"F10", "F10", false, false, extendedKey(68)},
        {"F11", "F11", false, false, extendedKey(133)},
        {"Home", "Home", false, false, extendedKey(71)},
        {"Up (and the keypad's 8 without Num Lock)", "ArrowUp", false, false, extendedKey(72)},
        {"PgUp", "PageUp", false, false, extendedKey(73)},
        {"Left", "ArrowLeft", false, false, extendedKey(75)},
        {"Right", "ArrowRight", false, false, extendedKey(77)},
        {"End", "End", false, false, extendedKey(79)},
        {"Down", "ArrowDown", false, false, extendedKey(80)},
        {"PgDn", "PageDown", false, false, extendedKey(81)},
        {"Ins", "Insert", false, false, extendedKey(82)},
        {"Del", "Delete", false, false, extendedKey(83)},
        {"the keypad's 5 without Num Lock", "Clear", false, false, none},
        // Characters as typed, in code page 437.
        {"a", "a", false, false, characterKey('a')},
        {"A (Shift)", "A", false, false, characterKey('A')},
        {"space", " ", false, false, characterKey(' ')},
        {"?", "?", false, false, characterKey('?')},
        {"e acute", "\xc3\xa9", false, false, characterKey(130)},
        {"a keypad digit with Num Lock", "8", false, false, characterKey('8')},
        {"a character code page 437 lacks (euro)", "\xe2\x82\xac", false, false, none},
        // Ctrl with a letter is its control code; Ctrl+Alt is AltGr, which types.
        {"Ctrl+C", "c", true, false, characterKey(3)},
        {"Ctrl+Shift+Z", "Z", true, false, characterKey(26)},
        {"Ctrl with no letter", "1", true, false, none},
        {"AltGr+Q on a German layout", "@", true, true, characterKey('@')},
        // What the browser and the system keep.
        {"Alt+F4", "F4", false, true, none},
        {"Alt+Enter", "Enter", false, true, none},
        {"F12", "F12", false, false, none},
        {"Shift alone", "Shift", false, false, none},
        {"a dead key", "Dead", false, false, none},
        {"a media key", "MediaPlayPause", false, false, none},
        {"nothing", "", false, false, none},
    };
    for (const KeyCase& c : cases) {
        // Names the row in a failure message; the EXPECT checks let the remaining rows run after a
        // mismatch.
        SCOPED_TRACE(c.what);
        KeyPress got = pcKeyForBrowserKey(c.key, c.ctrl, c.alt);
        // The number alone does not identify a key: 63 is F5 as an extended key but '?' as a
        // character, so the fields are checked separately.
        EXPECT_EQ(got.present, c.expected.present);
        EXPECT_EQ(got.character, c.expected.character);
        EXPECT_EQ(got.scanCode, c.expected.scanCode);
    }
}

} // namespace
