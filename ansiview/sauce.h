// The SAUCE record that ANSI art files carry at their end, so that viewers know the picture's
// width, its number of lines, its font and colour flags, and never show it: 128 bytes starting
// "SAUCE00", an optional block of comment lines before it, and the end-of-file mark (byte 26)
// before those. Written at the end of the .ANS the library makes, and read back by the readers
// of ANSI pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr size_t sauceRecordSize = 128;
// The sizes of the record's text fields, in characters of code page 437.
inline constexpr size_t sauceTitleSize = 35, sauceAuthorSize = 20, sauceGroupSize = 20;

// What the library writes into a record.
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

// What a reader finds in a file's record.
struct Sauce {
    bool present = false;
    std::string title, author, group;
    // For character pictures (ASCII, ANSI, ANSI animation): the width in cells and the number
    // of lines; 0 where the record leaves them unset or the picture is of another kind.
    int width = 0;
    int lines = 0;
    // Blink selects bright backgrounds instead (the "iCE colours" flag).
    bool iceColours = false;
    // The font the picture was drawn for, such as "IBM VGA" or "IBM VGA50"; empty when unset.
    std::string font;
    // Where the picture's own bytes end: before the end-of-file mark, the comments and the
    // record; the whole file when there is no record.
    size_t pictureEnd = 0;
};

Sauce readSauce(std::string_view file);
