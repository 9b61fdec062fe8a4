// Start-up, the screens of the program, and the cycle of help screen, prompt, picture,
// overview.
#pragma once

#include "driver/stage.h"

// Tables, adapter check, title screen, base palette; then the first cycle.
Stage startUp();
// The help screen and the file prompt: the start of every cycle.
Stage startCycle();

// The way back to text mode from the graphics modes: through the two-colour mode, which
// leaves the adapter in its standard state.
void backToTextMode();

// The box that shows while a long step runs: " PLEASE  WAIT " above `activity` (14 characters)
// between two blank rows, at text rows 11..14 and column 14 of the 40-column grid of the
// 256-colour mode, in the text colour on colour 0. It covers pixels (104, 80) to (215, 111).
void drawWaitBox(const char* activity);

void showTitleScreen();
void showHelpScreen();
[[noreturn]] void showClosingScreen();
[[noreturn]] void showNoVgaMessage();
[[noreturn]] void showPictureError();
