#include "hosts/terminal/input.h"

#include "ground/cp437.h"

#include <array>
#include <vector>

namespace {

constexpr char esc = 0x1B;

enum class Parsed { event, skip, incomplete };

// The editing and cursor keys, and what the PC gives for them plain, with Ctrl and with Alt
// (Shift changes nothing on these keys).
enum class EditKey { home, up, pgUp, left, right, end, down, pgDn, ins, del };
constexpr std::array<std::array<uint8_t, 3>, 10> editCodes = {{
    {keys::home, 119, 151},
    {keys::up, 141, 152},
    {keys::pageUp, 132, 153},
    {keys::left, 115, 155},
    {keys::right, 116, 157},
    {keys::end, 117, 159},
    {keys::down, 145, 160},
    {keys::pageDown, 118, 161},
    {keys::insert, 146, 162},
    {keys::del, 147, 163},
}};

// Modifiers as xterm numbers them in its parameters: 1 + (Shift 1, Alt 2, Ctrl 4, Meta 8); a
// number past those names none.
struct Modifiers {
    bool shift = false, alt = false, ctrl = false;
};
Modifiers modifiersOf(int parameter) {
    int bits = parameter > 1 && parameter <= 16 ? parameter - 1 : 0;
    return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
}

KeyPress editKey(EditKey key, Modifiers m) {
    return extendedKey(editCodes[size_t(key)][m.ctrl ? 1 : m.alt ? 2 : 0]);
}

// F1..F12 (n 1..12) as the BIOS numbers them, with Shift, Ctrl or Alt.
KeyPress functionKey(int n, Modifiers m) {
    if (n <= 10) {
        int base = m.ctrl ? 94 : m.alt ? 104 : m.shift ? 84 : keys::f1;
        return extendedKey(uint8_t(base + n - 1));
    }
    int base = m.ctrl ? 137 : m.alt ? 139 : m.shift ? 135 : keys::f11;
    return extendedKey(uint8_t(base + n - 11));
}

// Alt with a letter or digit: the PC gives the key's scan code alone.
bool altKey(char c, KeyPress& key) {
    static const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const uint8_t starts[] = {16, 30, 44};
    char lower = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    for (int r = 0; r < 3; ++r) {
        for (int i = 0; rows[r][i]; ++i) {
            if (rows[r][i] == lower) {
                key = extendedKey(uint8_t(starts[r] + i));
                return true;
            }
        }
    }
    if (c >= '1' && c <= '9') {
        key = extendedKey(uint8_t(120 + c - '1'));
        return true;
    }
    if (c == '0' || c == '-' || c == '=') {
        key = extendedKey(c == '0' ? 129 : c == '-' ? 130 : 131);
        return true;
    }
    return false;
}

// A key the terminal sends by its final letter (CSI or SS3): the cursor keys, Home, End,
// F1..F4, and the keypad in application mode.
bool letterKey(char final, Modifiers m, KeyPress& key) {
    switch (final) {
    case 'A':
        key = editKey(EditKey::up, m);
        return true;
    case 'B':
        key = editKey(EditKey::down, m);
        return true;
    case 'C':
        key = editKey(EditKey::right, m);
        return true;
    case 'D':
        key = editKey(EditKey::left, m);
        return true;
    case 'H':
        key = editKey(EditKey::home, m);
        return true;
    case 'F':
        key = editKey(EditKey::end, m);
        return true;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
        key = functionKey(final - 'P' + 1, m);
        return true;
    case 'M':
        key = characterKey(keys::enter);
        return true;
    case 'X':
        key = characterKey('=');
        return true;
    default:
        break;
    }
    if (final >= 'j' && final <= 'y') {
        static const char keypad[] = "*+,-./0123456789";
        key = characterKey(uint8_t(keypad[final - 'j']));
        return true;
    }
    return false;
}

// A VT220 key: CSI n ~.
bool tildeKey(int n, Modifiers m, KeyPress& key) {
    switch (n) {
    case 1:
    case 7:
        key = editKey(EditKey::home, m);
        return true;
    case 2:
        key = editKey(EditKey::ins, m);
        return true;
    case 3:
        key = editKey(EditKey::del, m);
        return true;
    case 4:
    case 8:
        key = editKey(EditKey::end, m);
        return true;
    case 5:
        key = editKey(EditKey::pgUp, m);
        return true;
    case 6:
        key = editKey(EditKey::pgDn, m);
        return true;
    default:
        break;
    }
    static const int functionNumbers[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
    for (int i = 0; i < 12; ++i) {
        if (functionNumbers[i] == n) {
            key = functionKey(i + 1, m);
            return true;
        }
    }
    return false;
}

void mouseButton(int code, bool release, TerminalEvent& e) {
    e.kind = TerminalEvent::Kind::mouse;
    e.button = TerminalEvent::Button::none;
    if (code & 64)
        return; // the wheel: no button of the driver's
    int button = code & 3;
    if (code & 32) {
        // Motion reports the button held; "none" says every button is up.
        if (button == 3) {
            e.button = TerminalEvent::Button::all;
            e.pressed = false;
        }
        return;
    }
    static const TerminalEvent::Button buttons[] = {
        TerminalEvent::Button::left, TerminalEvent::Button::middle, TerminalEvent::Button::right,
        TerminalEvent::Button::all};
    e.button = buttons[button];
    e.pressed = !release && button != 3;
}

// The parameters of a CSI sequence: numbers separated by ';' (sub-parameters after ':' are
// ignored). An empty parameter is 0.
std::vector<int> parameters(std::string_view text) {
    std::vector<int> out(1, 0);
    bool sub = false;
    for (char c : text) {
        if (c == ';') {
            out.push_back(0);
            sub = false;
        } else if (c == ':') {
            sub = true;
        } else if (c >= '0' && c <= '9' && !sub && out.back() < 100000) {
            out.back() = out.back() * 10 + (c - '0');
        }
    }
    return out;
}

Parsed parseCsi(std::string_view s, size_t& used, TerminalEvent& e) {
    // s starts with ESC [.
    if (s.size() < 3)
        return Parsed::incomplete;
    if (s[2] == '[') { // Linux console F1..F5: ESC [ [ A..E
        if (s.size() < 4)
            return Parsed::incomplete;
        used = 4;
        if (s[3] < 'A' || s[3] > 'E')
            return Parsed::skip;
        e.key = functionKey(s[3] - 'A' + 1, {});
        return Parsed::event;
    }
    if (s[2] == 'M') { // X10 mouse: ESC [ M b x y, each plus 32
        if (s.size() < 6)
            return Parsed::incomplete;
        used = 6;
        int code = uint8_t(s[3]) - 32;
        mouseButton(code, false, e);
        e.column = uint8_t(s[4]) - 32;
        e.row = uint8_t(s[5]) - 32;
        return Parsed::event;
    }
    size_t i = 2;
    char marker = 0;
    if (s[i] >= 0x3C && s[i] <= 0x3F)
        marker = s[i++];
    size_t paramStart = i;
    while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3F)
        ++i;
    size_t paramEnd = i;
    while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2F)
        ++i;
    if (i >= s.size())
        return Parsed::incomplete;
    char final = s[i];
    used = i + 1;
    if (final < 0x40 || final > 0x7E) {
        used = i; // not a sequence after all: drop what came before the stray byte
        return Parsed::skip;
    }
    std::vector<int> p = parameters(s.substr(paramStart, paramEnd - paramStart));
    Modifiers m = modifiersOf(p.size() > 1 ? p[1] : 0);
    if (marker == '<' && (final == 'M' || final == 'm')) {
        if (p.size() < 3)
            return Parsed::skip;
        mouseButton(p[0], final == 'm', e);
        e.column = p[1];
        e.row = p[2];
        return Parsed::event;
    }
    if (marker == '?' || final == 't') { // answers: device attributes, graphics, window sizes
        e.kind = TerminalEvent::Kind::reply;
        e.reply.assign(s.substr(0, used));
        return Parsed::event;
    }
    if (marker != 0)
        return Parsed::skip;
    if (final == '~')
        return tildeKey(p[0], m, e.key) ? Parsed::event : Parsed::skip;
    if (final == 'Z') {
        e.key = extendedKey(15); // Shift+Tab
        return Parsed::event;
    }
    if (final == 'M' || (final >= 'j' && final <= 'y') || final == 'X')
        return Parsed::skip; // keypad letters come only after SS3
    return letterKey(final, m, e.key) ? Parsed::event : Parsed::skip;
}

Parsed parseSs3(std::string_view s, size_t& used, TerminalEvent& e) {
    // s starts with ESC O; some terminals put a modifier digit before the letter.
    size_t i = 2;
    int modifier = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        if (modifier < 100000) // a longer number means nothing either, and must not overflow
            modifier = modifier * 10 + (s[i] - '0');
    }
    if (i >= s.size())
        return Parsed::incomplete;
    used = i + 1;
    return letterKey(s[i], modifiersOf(modifier), e.key) ? Parsed::event : Parsed::skip;
}

// APC and OSC strings (answers such as the graphics protocol's), up to ST or BEL.
Parsed parseString(std::string_view s, size_t& used, TerminalEvent& e) {
    for (size_t i = 2; i < s.size(); ++i) {
        if (s[i] == 7 || (s[i] == esc && i + 1 < s.size() && s[i + 1] == '\\')) {
            used = s[i] == 7 ? i + 1 : i + 2;
            e.kind = TerminalEvent::Kind::reply;
            e.reply.assign(s.substr(0, used));
            return Parsed::event;
        }
    }
    return Parsed::incomplete;
}

Parsed parseText(std::string_view s, size_t& used, TerminalEvent& e) {
    uint8_t lead = uint8_t(s[0]);
    used = 1;
    if (lead < 0x80) {
        if (lead == 0)
            return Parsed::skip;
        e.key = characterKey(lead == 0x7F ? keys::backspace : lead);
        return Parsed::event;
    }
    size_t length = (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0)
        return Parsed::skip;
    if (s.size() < length)
        return Parsed::incomplete;
    char32_t u = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((uint8_t(s[i]) & 0xC0) != 0x80) {
            used = i;
            return Parsed::skip;
        }
        u = u << 6 | (uint8_t(s[i]) & 0x3F);
    }
    used = length;
    int byte = cp437FromUnicode(u);
    if (byte < 0)
        return Parsed::skip;
    e.key = characterKey(uint8_t(byte));
    return Parsed::event;
}

Parsed parse(std::string_view s, size_t& used, TerminalEvent& e) {
    if (s[0] != esc)
        return parseText(s, used, e);
    if (s.size() < 2)
        return Parsed::incomplete;
    char next = s[1];
    if (next == '[')
        return parseCsi(s, used, e);
    if (next == 'O')
        return parseSs3(s, used, e);
    if (next == '_' || next == ']')
        return parseString(s, used, e);
    if (next >= 0x20 && next < 0x7F) { // Alt with a key, as terminals send it
        used = 2;
        return altKey(next, e.key) ? Parsed::event : Parsed::skip;
    }
    // Esc followed by another key (Esc, Enter, a control character): the Esc key alone.
    used = 1;
    e.key = characterKey(keys::escape);
    return Parsed::event;
}

} // namespace

void InputDecoder::feed(std::string_view bytes) {
    if (at > 0 && at == pending.size()) {
        pending.clear();
        at = 0;
    }
    pending.append(bytes);
    final = false;
}

bool InputDecoder::next(TerminalEvent& event) {
    while (at < pending.size()) {
        std::string_view rest(pending.data() + at, pending.size() - at);
        event = {};
        size_t used = 0;
        Parsed parsed = parse(rest, used, event);
        if (parsed == Parsed::incomplete) {
            if (!final)
                return false;
            // Nothing more came: a lone Esc is the key; anything else half-sent is dropped.
            if (rest[0] == esc && rest.size() == 1) {
                at = pending.size();
                event = {};
                event.key = characterKey(keys::escape);
                return true;
            }
            at = pending.size();
            return false;
        }
        at += used;
        if (parsed == Parsed::event)
            return true;
    }
    return false;
}
