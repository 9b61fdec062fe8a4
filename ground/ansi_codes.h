// What ANSI pictures and terminals share of the codes that choose colours: the order of the
// 8 ANSI colours, and the 24-bit colour codes of modern terminals.
#pragma once

#include <cstdint>
#include <string>

// The number among the 8 ANSI colours (red before blue) of a text-attribute colour (blue before
// red): blue and red change places, and so do cyan and brown. The exchange is its own inverse,
// so it also turns an ANSI colour number back into its attribute colour; 0, 2, 5, 7 and every
// value from 8 up are left as they are.
constexpr int ansiColourOrder(int colour) {
    switch (colour) {
    case 1:
        return 4;
    case 3:
        return 6;
    case 4:
        return 1;
    case 6:
        return 3;
    default:
        return colour;
    }
}

// Appends "selector;2;R;G;B" (selector 38 for the foreground, 48 for the background) for the
// colour 0x00RRGGBB, in decimal.
inline void appendRgbCode(std::string& out, int selector, uint32_t rgb) {
    out += std::to_string(selector);
    out += ";2;";
    out += std::to_string(rgb >> 16 & 255);
    out += ';';
    out += std::to_string(rgb >> 8 & 255);
    out += ';';
    out += std::to_string(rgb & 255);
}
