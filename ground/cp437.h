// The PC's character set, code page 437, against Unicode: typed text comes in as UTF-8 and the
// text screen goes out to a terminal as UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The character each byte shows; byte 0 shows as a blank.
extern const std::array<char16_t, 256> cp437Unicode;

// The byte that types this character (32..126, 128..255), or -1 when the PC has none for it.
int cp437FromUnicode(char32_t u);
// The bytes as UTF-8 text, each byte as the character the PC shows for it.
std::string utf8FromCp437(std::string_view bytes);
void appendUtf8(std::string& out, char32_t u);
// Reads one character at `at` and moves past it; 0 (with `at` moved on) for a malformed byte.
int decodeUtf8(std::string_view text, size_t& at, char32_t& u);
