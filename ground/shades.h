// The block characters of a text cell and the colour each is seen as: a shade character drawn
// in one colour over another shows neither, but a level of each channel between the two that
// the colour model estimates. The candidates of the library's colour model are built on it, and
// the readers of ANSI pictures show a shade as the colour it is seen as by it.
#pragma once

#include <cstdint>

// The block characters of a text cell, as the candidates' shade codes.
inline constexpr int16_t fullBlock = 1;   // character 219
inline constexpr int16_t darkShade = 2;   // character 178
inline constexpr int16_t mediumShade = 3; // character 177
inline constexpr int16_t lightShade = 4;  // character 176

// The estimated level of one colour channel of a shade character (2 dark, 3 medium, 4 light)
// drawn with a foreground channel of fgLevel over a background channel of bgLevel.
int16_t mixChannel(int16_t fgLevel, int16_t bgLevel, int16_t shade);
