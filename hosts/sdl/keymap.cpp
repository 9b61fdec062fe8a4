/*
 * Translates SDL key events and typed text into PC keys. pcKeyFor handles key-down events by
 * searching the keypad table, then the named keys, then Ctrl with a letter; pcCharactersFor
 * handles the text events. A key that gives text must yield no key from pcKeyFor, or it would
 * arrive twice.
 */
#include "hosts/sdl/keymap.h"

#include "ground/cp437.h"

namespace {

struct NamedKey {
    SDL_Keycode sym;
    KeyPress key;
};

// Matched by key symbol with the modifiers ignored, so Shift+F1 gives the same key as F1.
constexpr NamedKey namedKeys[] = {
    {SDLK_RETURN, characterKey(keys::enter)},  {SDLK_KP_ENTER, characterKey(keys::enter)},
    {SDLK_ESCAPE, characterKey(keys::escape)}, {SDLK_BACKSPACE, characterKey(keys::backspace)},
    {SDLK_TAB, characterKey(keys::tab)},       {SDLK_F1, extendedKey(keys::f1)},
    {SDLK_F2, extendedKey(keys::f2)},          {SDLK_F3, extendedKey(keys::f3)},
    {SDLK_F4, extendedKey(keys::f4)},          {SDLK_F5, extendedKey(keys::f5)},
    {SDLK_F6, extendedKey(keys::f6)},          {SDLK_F7, extendedKey(keys::f7)},
    {SDLK_F8, extendedKey(keys::f8)},          {SDLK_F9, extendedKey(keys::f9)},
    {SDLK_F10, extendedKey(keys::f10)},        {SDLK_F11, extendedKey(keys::f11)},
    {SDLK_HOME, extendedKey(keys::home)},      {SDLK_UP, extendedKey(keys::up)},
    {SDLK_PAGEUP, extendedKey(keys::pageUp)},  {SDLK_LEFT, extendedKey(keys::left)},
    {SDLK_RIGHT, extendedKey(keys::right)},    {SDLK_END, extendedKey(keys::end)},
    {SDLK_DOWN, extendedKey(keys::down)},      {SDLK_PAGEDOWN, extendedKey(keys::pageDown)},
    {SDLK_INSERT, extendedKey(keys::insert)},  {SDLK_DELETE, extendedKey(keys::del)},
};

// The keypad without Num Lock is the PC's cursor pad; with it, its digits come as text.
struct KeypadKey {
    // The scancode names the physical key, whatever the layout makes of it.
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
    // With Num Lock on, the keypad digits match nothing below and yield no key here, leaving them
    // to text input. Keypad Enter is among the named keys and works in both states.
    if (!(key.mod & KMOD_NUM)) {
        for (const KeypadKey& k : keypadKeys) {
            if (key.scancode == k.scancode)
                return extendedKey(k.scan);
        }
    }
    for (const NamedKey& k : namedKeys) {
        if (key.sym == k.sym)
            return k.key;
    }
    // Ctrl with a letter is the letter's control code (Ctrl+C is 3); text input gives none.
    bool ctrl = key.mod & KMOD_CTRL, alt = key.mod & KMOD_ALT;
    // SDL's letter symbols run without gaps from a to z, so Ctrl+Z gives 26. Ctrl together with
    // Alt is left out, since AltGr can be reported as that pair while typing a character.
    if (ctrl && !alt && key.sym >= SDLK_a && key.sym <= SDLK_z)
        return characterKey(uint8_t(key.sym - SDLK_a + 1));
    return {};
}

TypedCharacters pcCharactersFor(std::string_view utf8) {
    TypedCharacters typed;
    size_t at = 0;
    // Text beyond the array's capacity is dropped. A character takes at least one byte of UTF-8,
    // so one SDL text event fits.
    while (at < utf8.size() && typed.count < int(typed.bytes.size())) {
        char32_t u = 0;
        // Nothing else in the loop moves `at`, so decodeUtf8 must advance it even when it returns
        // 0, or the loop would not end.
        if (decodeUtf8(utf8, at, u) == 0)
            continue;
        // A negative result means that the code page lacks the character. An é, two bytes in
        // UTF-8, becomes the single byte 0x82.
        int c = cp437FromUnicode(u);
        if (c >= 0)
            typed.bytes[typed.count++] = uint8_t(c);
    }
    return typed;
}

// pcKeyFor gives Enter for this same event, so a caller must ask here first to keep it from the
// program.
bool isFullScreenToggle(const SDL_Keysym& key) {
    return (key.mod & KMOD_ALT) && (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER);
}

bool isScreenshotKey(const SDL_Keysym& key) {
    return key.sym == SDLK_F12;
}
