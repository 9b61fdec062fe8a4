/*
 * Holds the text modes' palette and looks up an attribute's colour in it as a picture colour.
 */
#include "ground/vga.h"

const std::array<std::array<uint8_t, 3>, 16> textColours = {{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},
    {42, 42, 42},
    {21, 21, 21},
    {21, 21, 63},
    {21, 63, 21},
    {21, 63, 63},
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},
}};

uint32_t vgaColour(int attributeColour) {
    // Colour 22 wraps to 6, whose levels 42, 21, 0 give 0xAA5500.
    return displayColour(textColours[attributeColour & 15]);
}
