#include "hosts/web/keymap.h"

#include "ground/cp437.h"

namespace {

struct NamedKey {
    std::string_view name;
    KeyPress key;
};

// With Num Lock off the keypad's keys come named as the cursor keys they then are.
constexpr NamedKey namedKeys[] = {
    {"Enter", characterKey(keys::enter)},
    {"Escape", characterKey(keys::escape)},
    {"Backspace", characterKey(keys::backspace)},
    {"Tab", characterKey(keys::tab)},
    {"F1", extendedKey(keys::f1)},
    {"F2", extendedKey(keys::f2)},
    {"F3", extendedKey(keys::f3)},
    {"F4", extendedKey(keys::f4)},
    {"F5", extendedKey(keys::f5)},
    {"F6", extendedKey(keys::f6)},
    {"F7", extendedKey(keys::f7)},
    {"F8", extendedKey(keys::f8)},
    {"F9", extendedKey(keys::f9)},
    {"F10", extendedKey(keys::f10)},
    {"F11", extendedKey(keys::f11)},
    {"Home", extendedKey(keys::home)},
    {"ArrowUp", extendedKey(keys::up)},
    {"PageUp", extendedKey(keys::pageUp)},
    {"ArrowLeft", extendedKey(keys::left)},
    {"ArrowRight", extendedKey(keys::right)},
    {"End", extendedKey(keys::end)},
    {"ArrowDown", extendedKey(keys::down)},
    {"PageDown", extendedKey(keys::pageDown)},
    {"Insert", extendedKey(keys::insert)},
    {"Delete", extendedKey(keys::del)},
};

} // namespace

KeyPress pcKeyForBrowserKey(std::string_view key, bool ctrl, bool alt) {
    for (const NamedKey& k : namedKeys) {
        if (key == k.name)
            return alt ? KeyPress{} : k.key;
    }
    size_t at = 0;
    char32_t u = 0;
    if (decodeUtf8(key, at, u) == 0 || at != key.size())
        return {}; // a named key the PC lacks ("Shift", "F12", "MediaPlay")
    // Ctrl with Alt is AltGr on many layouts: its character is what was typed.
    if (ctrl && !alt) {
        if (u >= 'a' && u <= 'z')
            return characterKey(uint8_t(u - 'a' + 1));
        if (u >= 'A' && u <= 'Z')
            return characterKey(uint8_t(u - 'A' + 1));
        return {};
    }
    int c = cp437FromUnicode(u);
    return c >= 0 ? characterKey(uint8_t(c)) : KeyPress{};
}
