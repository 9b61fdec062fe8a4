#include "ground/quote.h"

#include <cstdint>

namespace {

// A byte a plain name may hold anywhere. '#' and '~' are only plain after the first byte, and
// '{' and '}' beside others: elsewhere the shell reads them.
bool plainByte(unsigned char c, size_t at, size_t size) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    if (c == '#' || c == '~')
        return at != 0;
    if (c == '{' || c == '}')
        return size != 1;
    return c != 0 && std::string_view("%+,-./:@_]").find(char(c)) != std::string_view::npos;
}

// The length of the printable UTF-8 character at name[at] (a byte of 0x80 or more), or 0 when
// the bytes there are no valid character or one a terminal acts on or hides: the C1 controls,
// which some terminals read as ESC sequences, and the marks that reorder text on the screen.
size_t printableCharacter(std::string_view name, size_t at) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(name[i]); };
    unsigned char first = byte(at);
    size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 0;
    if (length == 0 || first > 0xF4 || at + length > name.size())
        return 0;
    uint32_t code = first & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (byte(at + i) & 0x3F);
    }
    constexpr uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    bool valid =
        code >= smallest[length] && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    bool hidden = (code >= 0x80 && code <= 0x9F) || code == 0x200E || code == 0x200F ||
                  (code >= 0x2028 && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
    return valid && !hidden ? length : 0;
}

// How many bytes from name[at] make one character printed as it is (0: a byte to escape).
size_t printableAt(std::string_view name, size_t at) {
    unsigned char c = static_cast<unsigned char>(name[at]);
    if (c < 0x20 || c == 0x7F)
        return 0;
    return c < 0x80 ? 1 : printableCharacter(name, at);
}

void appendEscape(std::string& out, unsigned char c) {
    // The shell's own letters for the controls that have one, octal for every other byte.
    constexpr std::string_view named = "\a\b\f\n\r\t\v", letters = "abfnrtv";
    out += '\\';
    if (size_t at = named.find(char(c)); c != 0 && at != std::string_view::npos) {
        out += letters[at];
        return;
    }
    out += char('0' + (c >> 6));
    out += char('0' + (c >> 3 & 7));
    out += char('0' + (c & 7));
}

// Printable text in single quotes, each single quote of it as '\''.
void appendSingleQuoted(std::string& out, std::string_view text) {
    out += '\'';
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    out += '\'';
}

} // namespace

std::string quoteName(std::string_view name) {
    if (name.empty())
        return "''";
    bool plain = true, escapes = false, singleQuote = false, doubleQuoteSpecial = false;
    for (size_t i = 0; i < name.size();) {
        size_t length = printableAt(name, i);
        if (length == 0) {
            escapes = true;
            ++i;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (length == 1 && !plainByte(c, i, name.size())) {
            plain = false;
            singleQuote |= c == '\'';
            doubleQuoteSpecial |= c == '"' || c == '$' || c == '`' || c == '\\' || c == '!';
        }
        i += length;
    }
    if (!escapes) {
        if (plain)
            return std::string(name);
        // A single quote is clearer in double quotes, where nothing else of the name is read.
        if (singleQuote && !doubleQuoteSpecial)
            return "\"" + std::string(name) + "\"";
        std::string out;
        appendSingleQuoted(out, name);
        return out;
    }
    // Printable runs in single quotes, the others in $'...' escapes, side by side; a name that
    // starts with an escape starts with '' so that it cannot be read as an option's letters.
    std::string out = printableAt(name, 0) == 0 ? "''" : "";
    for (size_t i = 0; i < name.size();) {
        size_t start = i;
        while (i < name.size() && printableAt(name, i) > 0)
            i += printableAt(name, i);
        if (i > start)
            appendSingleQuoted(out, name.substr(start, i - start));
        if (i == name.size())
            break;
        out += "$'";
        while (i < name.size() && printableAt(name, i) == 0)
            appendEscape(out, static_cast<unsigned char>(name[i++]));
        out += '\'';
    }
    return out;
}

std::string fileMessage(std::string_view program, std::string_view name, std::string_view why) {
    std::string line(program);
    line += ": ";
    line += quoteName(name);
    line += ": ";
    line += why;
    return line;
}
