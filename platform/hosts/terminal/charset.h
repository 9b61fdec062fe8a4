// The PC's character set, code page 437, as Unicode: the text screen goes out to the terminal
// as UTF-8, and typed UTF-8 comes back as the PC's bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// The character each byte shows (byte 0 shows as a blank).
extern const std::array<char32_t, 256> cp437Characters;

// The byte that types this character (32..126, 128..255), or -1 when the PC has none.
int cp437Byte(char32_t u);
// Appends the character as UTF-8.
void appendCharacter(std::string& out, char32_t u);
