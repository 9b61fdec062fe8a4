// SDL's key events and typed text as the PC's keys.
#include "hosts/sdl/keymap.h"

#include <gtest/gtest.h>

namespace {

// Builds the key part of an SDL event. Without a scancode it is looked up from the key in SDL's
// current layout; the cases with modifiers and those for keypad digits name theirs outright.
SDL_Keysym keysym(SDL_Keycode sym, SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN,
                  uint16_t mod = KMOD_NONE) {
    SDL_Keysym k{};
    k.sym = sym;
    k.scancode = scancode == SDL_SCANCODE_UNKNOWN ? SDL_GetScancodeFromKey(sym) : scancode;
    k.mod = mod;
    return k;
}

// The text in what is printed when a case fails, since all cases share one loop.
struct KeyCase {
    const char* what;
    SDL_Keysym key;
    KeyPress expected;
};

// A KeyPress left at its defaults stands for a key event that gives the program nothing.
constexpr KeyPress none{};

TEST(KeyMapTest, KeyEventsBecomeThePcKeys) {
    // Character keys carry the ASCII code, and Ctrl with a letter its place in the alphabet, so
    // Ctrl+C is 3. Extended keys carry the PC scan code: F1 to F10 run from 59 to 68, which puts
    // F5 at 59 + 4 = 63.
    const KeyCase cases[] = {
        {"Enter", keysym(SDLK_RETURN), characterKey(13)},
        {"keypad Enter", keysym(SDLK_KP_ENTER), characterKey(13)},
        {"Escape", keysym(SDLK_ESCAPE), characterKey(27)},
        {"Backspace", keysym(SDLK_BACKSPACE), characterKey(8)},
        {"Tab", keysym(SDLK_TAB), characterKey(9)},
        {"F1", keysym(SDLK_F1), extendedKey(59)},
        {"F5", keysym(SDLK_F5), extendedKey(63)},
        {"F10", keysym(SDLK_F10), extendedKey(68)},
        {"Home", keysym(SDLK_HOME), extendedKey(71)},
        {"Up", keysym(SDLK_UP), extendedKey(72)},
        {"PgUp", keysym(SDLK_PAGEUP), extendedKey(73)},
        {"Left", keysym(SDLK_LEFT), extendedKey(75)},
        {"Right", keysym(SDLK_RIGHT), extendedKey(77)},
        {"End", keysym(SDLK_END), extendedKey(79)},
        {"Down", keysym(SDLK_DOWN), extendedKey(80)},
        {"PgDn", keysym(SDLK_PAGEDOWN), extendedKey(81)},
        {"Ins", keysym(SDLK_INSERT), extendedKey(82)},
        {"Del", keysym(SDLK_DELETE), extendedKey(83)},
        {"Shift+F1 is still F1", keysym(SDLK_F1, SDL_SCANCODE_F1, KMOD_LSHIFT), extendedKey(59)},
        // The keypad is the cursor pad without Num Lock; with it, its digits come as text.
        {"keypad 8", keysym(SDLK_KP_8, SDL_SCANCODE_KP_8), extendedKey(72)},
        {"keypad 4", keysym(SDLK_KP_4, SDL_SCANCODE_KP_4), extendedKey(75)},
        {"keypad 3", keysym(SDLK_KP_3, SDL_SCANCODE_KP_3), extendedKey(81)},
        {"keypad .", keysym(SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD), extendedKey(83)},
        {"keypad 8, Num Lock", keysym(SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM), none},
        {"keypad 5", keysym(SDLK_KP_5, SDL_SCANCODE_KP_5), none},
        // Ctrl with a letter is its control code; Ctrl+Alt is AltGr on many layouts.
        {"Ctrl+C", keysym(SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL), characterKey(3)},
        {"Ctrl+A", keysym(SDLK_a, SDL_SCANCODE_A, KMOD_RCTRL), characterKey(1)},
        {"Ctrl+Z", keysym(SDLK_z, SDL_SCANCODE_Z, KMOD_LCTRL), characterKey(26)},
        {"Ctrl+Alt+C", keysym(SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL | KMOD_RALT), none},
        // Letters come as text input, modifiers alone give nothing.
        {"a", keysym(SDLK_a), none},
        {"space", keysym(SDLK_SPACE), none},
        {"Shift alone", keysym(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT), none},
        {"Ctrl alone", keysym(SDLK_RCTRL, SDL_SCANCODE_RCTRL, KMOD_RCTRL), none},
        {"Alt alone", keysym(SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT), none},
        {"Caps Lock", keysym(SDLK_CAPSLOCK), none},
        {"a key the PC lacks", keysym(SDLK_APPLICATION), none},
    };
    // All three fields are compared even where no key is expected, so a character or scan code
    // left behind in an absent key press fails too. EXPECT lets the remaining cases run after a
    // failure.
    for (const KeyCase& c : cases) {
        KeyPress got = pcKeyFor(c.key);
        EXPECT_EQ(got.present, c.expected.present) << c.what;
        EXPECT_EQ(got.character, c.expected.character) << c.what;
        EXPECT_EQ(got.scanCode, c.expected.scanCode) << c.what;
    }
}

// Either Enter key with either Alt toggles full screen. Enter without Alt must not, because it
// belongs to the program as character 13.
TEST(KeyMapTest, HostKeysAreAltEnterAndF12) {
    EXPECT_TRUE(isFullScreenToggle(keysym(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT)));
    EXPECT_TRUE(isFullScreenToggle(keysym(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_RALT)));
    EXPECT_FALSE(isFullScreenToggle(keysym(SDLK_RETURN)));
    EXPECT_TRUE(isScreenshotKey(keysym(SDLK_F12)));
    EXPECT_FALSE(isScreenshotKey(keysym(SDLK_F11)));
}

TEST(KeyMapTest, TypedTextBecomesCodePage437Characters) {
    struct TextCase {
        const char* utf8;
        std::vector<uint8_t> expected;
    };
    // The text is given as raw UTF-8 bytes. A hex escape in C++ takes in every hex digit that
    // follows it, so the plain letter after a byte here is x, which is none; an a or a b would
    // become part of the escape.
    const TextCase cases[] = {
        {"aZ?*", {'a', 'Z', '?', '*'}},
        {" ~", {' ', '~'}},
        {"\xC3\xA9", {130}},              // e acute
        {"\xC3\x9C\xC2\xBD", {154, 171}}, // U umlaut, one half
        {"\xE2\x96\x91", {176}},          // light shade
        {"\xE2\x82\xAC", {}},             // the euro sign: not on the PC
        {"\xF0\x9F\x98\x80x", {'x'}},     // an emoji is left out, the rest kept
        {"\xC3x", {'x'}},                 // a broken sequence is skipped
        {"\x7F\x01", {}},                 // control characters are not text
    };
    for (const TextCase& c : cases) {
        TypedCharacters typed = pcCharactersFor(c.utf8);
        // Only the first count bytes are the result, so the comparison covers both their number
        // and their order. For text with nothing the PC can show, count must be 0 and the vector
        // comes out empty.
        std::vector<uint8_t> got(typed.bytes.begin(), typed.bytes.begin() + typed.count);
        EXPECT_EQ(got, c.expected) << c.utf8;
    }
}

} // namespace
