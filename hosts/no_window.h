// What every start without a window shares: whether a display is named at all, and the host
// of a PC whose adapter has no 256-colour mode, whose screen comes out on standard output.
#pragma once

#include "platform/machine/machine.h"

#include <string>

// Whether the environment names a display or a video driver to try (DISPLAY, WAYLAND_DISPLAY,
// SDL_VIDEODRIVER); false with the cause in `why`, so that nothing is started to look for one.
bool displayNamed(std::string& why);
// Why no display could be opened where the environment points, with the video system's own
// error when there is one.
std::string noDisplayCause(const std::string& systemError);

// The host of a run with no window: the program has no key to wait for, and its last text
// screen is printed to standard output when it ends.
class NoWindowHost : public Host {
  public:
    void keyPollEmpty(Machine& machine) override;
    void programEnding(Machine& machine, int status) override;
    void fileWritten(Machine& machine, const WrittenFile& file) override;
    void pictureRefused(Machine& machine, const std::string& hostPath) override;
};

// Prints the text screen to standard output, in UTF-8, without trailing blanks or blank rows
// at the end.
void printTextScreen(const Machine& machine);
