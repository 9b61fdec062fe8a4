// The overview: the whole picture with a pointer to choose the spot to examine.
#pragma once

#include "screens/stage.h"

#include <cstdint>

// After each picture load: pointer to (320, 100), mouse reset and ranges, then runOverview.
Stage startOverview();
// Puts the picture back in its own colours with the pointer, and runs the overview loop.
Stage runOverview();
void movePointer(int16_t dx, int16_t dy);
void drawPointerBox();
