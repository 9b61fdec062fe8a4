/*
 * Builds the program's full-screen texts and its wait box from fixed strings, sending them row by
 * row through the platform's text calls. The title, help and closing screens share one banner,
 * while the two error messages share a routine that first returns to text mode. The closing and
 * error screens call endProgram as their last step; the title, help and stop screens return to
 * their caller.
 */
#include "screens/screens.h"

#include "platform/platform.h"
#include "screens/words.h"

#include <initializer_list>
#include <string>

namespace {

constexpr const char* asteriskRule =
    "*******************************************************************************";
constexpr const char* productLine = "            TESSERAGRAPHER version 2.2";
constexpr const char* dashRule =
    "          -----------------------------------------------------------";

constexpr const char* titleLines[] = {
    "  Version 2.2 is VGA only. It will read in any size gif and convert it to  ",
    "  standard 320x200x256 VGA mode. The average time required to read in a GIF",
    "  file is about 4 seconds (320x200x256). This time will increase if picture is",
    "  greater resolution and must be converted to 320x200. Once the GIF is loaded",
    "  up, the ANSI conversion process takes place which will take a few seconds.",
};

constexpr const char* helpLines[] = {
    "  Once GIF is loaded up and palette is converted, commands are:           ",
    "  Arrow Keys (or Mouse) - Move pointer around to choose section to examine",
    "  F1 (or Left Button) - Increase picture display area.",
    "  F2 (or Right Button) - Toggle between 80 x 50 mode and 80 x 25 mode.",
    "  F4 - Save. (Save ANSI pic in current display mode)",
    "  F5 - Toggle between ANSI color palette and GIF color palette.",
};

void line(const char* text) {
    printText(text, true);
}

// Lines of the screen's width, broken between words, so that no word is split by the screen.
void lineWrapped(const std::string& text) {
    // Wrapping is for text whose length is not known here; the fixed strings go straight to
    // line().
    for (const std::string& part : wordLines(text, 80))
        line(part.c_str());
}

void showBanner() {
    for (const char* text : {"", asteriskRule, productLine, dashRule, ""})
        line(text);
}

void showMessageScreen(const char* message) {
    backToTextMode();
    clearScreen();
    line("");
    line(message);
    line("");
}

} // namespace

// Goes through a graphics mode first; the second call decides the mode left behind, so text output
// must come after both.
void backToTextMode() {
    setVideoMode(VideoMode::mono640x200);
    setVideoMode(VideoMode::text80x25);
}

// Covers rows 11 to 14 from column 14. The fixed strings are 14 characters wide and activity is
// printed as given, so the caller must pad it to 14 for an even box.
void drawWaitBox(const char* activity) {
    const char* lines[] = {"              ", " PLEASE  WAIT ", activity, "              "};
    for (int16_t i = 0; i < 4; ++i) {
        placeCursor(int16_t(11 + i), 14);
        printText(lines[i], false);
    }
}

void showTitleScreen() {
    clearScreen();
    setTextColour(7, 0);
    hideCursor();
    showBanner();
    line(asteriskRule);
    line("");
    for (const char* text : titleLines)
        line(text);
    line("");
    line("");
    line("                              < HIT ANY KEY >");
    // Polls without pausing until a key is reported; which key it was is ignored.
    while (!pollKey().present) {
    }
}

void showHelpScreen() {
    clearScreen();
    showBanner();
    bool first = true;
    for (const char* text : helpLines) {
        // Blank rows go between entries only: 6 entries take 11 rows, 16 with the banner's 5.
        if (!first)
            line("");
        line(text);
        first = false;
    }
}

void showClosingScreen() {
    clearScreen();
    backToTextMode();
    setTextColour(7, 0);
    showBanner();
    line(asteriskRule);
    line("");
    endProgram();
}

void showNoVgaMessage() {
    showMessageScreen("This Program Requires A VGA Adapter.");
    // The stop report: where the program stopped, then why.
    line("");
    line("STOP in flow, showNoVgaMessage");
    lineWrapped(videoModeFailure());
    endProgram();
}

void showPictureError() {
    showMessageScreen("SYSTEM ERROR.....ERROR READING GIF");
    endProgram();
}

// Unlike the other error screens, this one leaves ending the program to its caller.
void showStopScreen(const std::string& why) {
    backToTextMode();
    clearScreen();
    setTextColour(7, 0);
    line("");
    // The prefix is wrapped together with the reason, so its 25 characters count towards the first
    // row's 80.
    lineWrapped("The program has stopped: " + why);
    line("");
}
