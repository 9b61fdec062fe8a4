// The SAUCE record that ANSI art files carry at their end: 128 bytes starting "SAUCE00", an
// optional block of comment lines before it, and the end-of-file mark (byte 26) before those.
// Viewers read the picture's width, line count, font and colour flags from it and never show it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr size_t sauceRecordSize = 128;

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
