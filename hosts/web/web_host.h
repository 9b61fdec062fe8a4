// The web host: the machine's display on the page's canvas, the browser's keys and pointer fed
// to the machine, and the program paced by sleeping (emscripten's Asyncify) in a poll that
// finds nothing, so that the browser runs its own events and draws between polls.
#pragma once

#include "platform/machine/machine.h"
#include "platform/machine/render.h"

#include <array>
#include <cstdint>
#include <memory>

class WebHost : public Host {
  public:
    WebHost();
    void keyPollEmpty(Machine& machine) override;
    void programEnding(Machine& machine, int status) override;
    void fileWritten(Machine& machine, const WrittenFile& file) override;

    // The polls that found the keyboard empty: a test's sign that the program has taken every
    // key it was given and waits for the next.
    int64_t emptyPolls = 0;

  private:
    void takePointerEvents(Machine& machine);
    void show(const Machine& machine, bool cursorOn);

    bool sameAsShown(const Machine& machine, bool cursorOn) const;

    // What the canvas was drawn from: a display that has not changed since is not drawn
    // again, so that a program waiting for a key costs little.
    std::unique_ptr<Video> shownVideo;
    bool shownCursorOn = false, shownPointer = false;
    int shownPointerX = -1, shownPointerY = -1;
    std::unique_ptr<DisplayImage> image;
    // What the canvas shows, as the RGBA bytes an ImageData holds.
    std::unique_ptr<std::array<uint8_t, displayWidth * displayHeight * 4>> shown;
    double nextFrame = 0;
    bool shownOnce = false; // nothing is on the canvas before the first show
};

// The decoder of a GIF (readgif) in this process, through the machine's seam for programs
// built in: the 64,000 indices of its screen on the output, its one-line message on the
// errors, exit status 1 for a damaged file, as the executable gives them.
ProgramRun runLinkedProgram(void* context, const std::string& name, const std::string& argument,
                            size_t outputLimit);
