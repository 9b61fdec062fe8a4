// Start-up, the screens of the program, and the cycle of help screen, prompt, picture,
// overview.
#pragma once

#include "driver/stage.h"

// Tables, adapter check, title screen, base palette; then the first cycle.
Stage startUp();
// The help screen and the file prompt: the start of every cycle.
Stage startCycle();

void showTitleScreen();
void showHelpScreen();
[[noreturn]] void showClosingScreen();
[[noreturn]] void showNoVgaMessage();
[[noreturn]] void showPictureError();
