// The window host: the machine's display in an SDL window, its keys and mouse fed to the
// machine, and the program paced so that a waiting program costs little.
#pragma once

#include "hosts/no_window.h"
#include "hosts/sdl/presenter.h"
#include "platform/machine/machine.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

// Before its window is open (or when none could be), it is the host of a run with no window.
class WindowHost : public NoWindowHost {
  public:
    ~WindowHost() override;
    // Opens the window. False when there is no display to show one, with the cause in `why`:
    // the machine then has no adapter for the 256-colour mode.
    bool open(std::string& why);
    void keyPollEmpty(Machine& machine) override;
    void programRunning(Machine& machine) override;
    void programEnding(Machine& machine, int status) override;
    void fileWritten(Machine& machine, const WrittenFile& file) override;
    void pictureRefused(Machine& machine, const std::string& hostPath) override;

  private:
    void showFrameWhenDue(Machine& machine);
    bool takeEvents(Machine& machine);
    bool handle(Machine& machine, const SDL_Event& event);
    void keyDown(Machine& machine, const SDL_Keysym& key);
    void mouseAt(Machine& machine, int windowX, int windowY);
    void followProgramMouse(Machine& machine);
    void takeScreenshot(const Machine& machine);
    void toggleFullScreen();
    void close();

    SDL_Window* window = nullptr;
    std::unique_ptr<Presenter> presenter;
    uint64_t nextFrame = 0;
    uint64_t titleBackAt = 0;
    std::string title;   // the title between notes
    std::string refusal; // the refused picture's note, kept to the end
    int keysThisPump = 0;
    // Where this host last put the driver's position; a different one was set by the program.
    int mouseX = -1, mouseY = -1;
    bool leftDown = false, rightDown = false;
    // The user closed the window: the program ends without keeping its last screen.
    bool closedByUser = false;
};
