// The program's text screens (the title, the help, the closing screen and the messages that end
// the program) and the wait box: shown by the stages of the loader and the viewer as well as by
// the driver, so they stand below all three.
#pragma once

#include <string>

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

// After a platform failure that the program does not handle ended the run: the text screen
// says so in words, the failure's own message (`why`) included, as the last thing the program
// draws.
void showStopScreen(const std::string& why);
