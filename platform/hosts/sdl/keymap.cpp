/*
 * Translates SDL input into the PC's keys along two paths. Key events give the named keys, the
 * keypad's cursor keys and control codes; typed text gives characters as code page 437 bytes. A
 * plain letter key yields nothing on the first path, so it is not entered twice.
 */
#include "platform/hosts/sdl/keymap.h"

#include "platform/fonts/cp437.h"

namespace {

constexpr KeyPress character(uint8_t c) {
    return {true, c, 0};
}
constexpr KeyPress extended(uint8_t scan) {
    return {true, 0, scan};
}

struct NamedKey {
    SDL_Keycode sym;
    KeyPress key;
};

constexpr NamedKey namedKeys[] = {
    {SDLK_RETURN, character(keys::enter)},  {SDLK_KP_ENTER, character(keys::enter)},
    {SDLK_ESCAPE, character(keys::escape)}, {SDLK_BACKSPACE, character(keys::backspace)},
    {SDLK_TAB, character(keys::tab)},       {SDLK_F1, extended(keys::f1)},
    {SDLK_F2, extended(keys::f2)},          {SDLK_F3, extended(keys::f3)},
    {SDLK_F4, extended(keys::f4)},          {SDLK_F5, extended(keys::f5)},
    {SDLK_F6, extended(keys::f6)},          {SDLK_F7, extended(keys::f7)},
    {SDLK_F8, extended(keys::f8)},          {SDLK_F9, extended(keys::f9)},
    {SDLK_F10, extended(keys::f10)},        {SDLK_F11, extended(keys::f11)},
    {SDLK_HOME, extended(keys::home)},      {SDLK_UP, extended(keys::up)},
    {SDLK_PAGEUP, extended(keys::pageUp)},  {SDLK_LEFT, extended(keys::left)},
    {SDLK_RIGHT, extended(keys::right)},    {SDLK_END, extended(keys::end)},
    {SDLK_DOWN, extended(keys::down)},      {SDLK_PAGEDOWN, extended(keys::pageDown)},
    {SDLK_INSERT, extended(keys::insert)},  {SDLK_DELETE, extended(keys::del)},
};

// The keypad without Num Lock is the PC's cursor pad; with it, its digits come as text.
struct KeypadKey {
    SDL_Scancode scancode;
    uint8_t scan;
};
constexpr KeypadKey keypadKeys[] = {
    {SDL_SCANCODE_KP_7, keys::home},   {SDL_SCANCODE_KP_8, keys::up},
    {SDL_SCANCODE_KP_9, keys::pageUp}, {SDL_SCANCODE_KP_4, keys::left},
    {SDL_SCANCODE_KP_6, keys::right},  {SDL_SCANCODE_KP_1, keys::end},
    {SDL_SCANCODE_KP_2, keys::down},   {SDL_SCANCODE_KP_3, keys::pageDown},
    {SDL_SCANCODE_KP_0, keys::insert}, {SDL_SCANCODE_KP_PERIOD, keys::del},
};

} // namespace

KeyPress pcKeyFor(const SDL_Keysym& key) {
    // The keypad is matched by scancode, the key's place on the keyboard. With Num Lock on this is
    // skipped, and its digits match nothing below either; its Enter is among the named keys and
    // works in both states.
    if (!(key.mod & KMOD_NUM)) {
        for (const KeypadKey& k : keypadKeys) {
            if (key.scancode == k.scancode)
                return extended(k.scan);
        }
    }
    // Modifiers are not looked at here, so Shift, Ctrl or Alt with a named key gives the same key
    // as without.
    for (const NamedKey& k : namedKeys) {
        if (key.sym == k.sym)
            return k.key;
    }
    // Ctrl with a letter is the letter's control code (Ctrl+C is 3); text input gives none.
    bool ctrl = key.mod & KMOD_CTRL, alt = key.mod & KMOD_ALT;
    // The letters a to z give 1 to 26. With Alt held as well no control code is made.
    if (ctrl && !alt && key.sym >= SDLK_a && key.sym <= SDLK_z)
        return character(uint8_t(key.sym - SDLK_a + 1));
    return {};
}

TypedCharacters pcCharactersFor(std::string_view utf8) {
    TypedCharacters typed;
    size_t at = 0;
    while (at < utf8.size() && typed.count < int(typed.bytes.size())) {
        char32_t u = 0;
        // Only decodeUtf8 moves the position on, so it must do so even when it returns 0, or this
        // loop would not end.
        if (decodeUtf8(utf8, at, u) == 0)
            continue;
        // A character without a byte is left out, and those after it still go in until the array
        // is full.
        int c = cp437FromUnicode(u);
        if (c >= 0)
            typed.bytes[typed.count++] = uint8_t(c);
    }
    return typed;
}

// pcKeyFor gives a plain Enter for this same event, so this has to be asked first if the program
// is not to see the key.
bool isFullScreenToggle(const SDL_Keysym& key) {
    return (key.mod & KMOD_ALT) && (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER);
}

// F12 is also among the named keys, so here too the order of asking decides who gets it.
bool isScreenshotKey(const SDL_Keysym& key) {
    return key.sym == SDLK_F12;
}
