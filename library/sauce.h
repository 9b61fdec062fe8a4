// The SAUCE record that ANSI art files carry at their end, so that viewers know the picture's
// width, its number of lines and the font it was made for: the end-of-file mark (byte 26), then
// 128 bytes starting "SAUCE00".
#pragma once

#include <cstdint>
#include <string>

// The sizes of the record's text fields, in characters of code page 437.
inline constexpr size_t sauceTitleSize = 35, sauceAuthorSize = 20, sauceGroupSize = 20;

struct SauceFields {
    std::string title;  // cut to 35 characters
    std::string author; // cut to 20
    std::string group;  // cut to 20
    int16_t lines = 50; // 50 or 25
    std::string date;   // CCYYMMDD
};

// `ansi` with the end-of-file mark and the record added.
std::string withSauce(const std::string& ansi, const SauceFields& fields);

// Today's date as the record writes it.
std::string sauceDateToday();
