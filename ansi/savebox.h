// What the screen shows while a save runs, and when it could not be made.
#pragma once

#include <string>

// " PLEASE  WAIT " / "    SAVING    " in the middle of the 40 x 25 text grid.
void drawWaitBox();

// A box over the middle of the preview saying that nothing was saved and why, shown until a
// key is pressed; the key is taken and does nothing else.
void showSaveFailure(const std::string& cause);
