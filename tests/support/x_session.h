// A private X server (Xvfb) for a test, the programs that run on it, and pictures of windows.
#pragma once

#include "platform/machine/render.h"
#include "tests/support/display_png.h"
#include "tests/support/support.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

// Xlib's types, without its header: its macros (None, Bool, Status) break GoogleTest's.
struct _XDisplay;
using Display = _XDisplay;
using Window = unsigned long;

// Starts Xvfb on a display number it finds free, with one screen of the size; stops it when the
// test ends.
class VirtualDisplay {
  public:
    explicit VirtualDisplay(int width = 1024, int height = 768);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool running() const { return x != nullptr; }
    const std::string& why() const { return whyNotRunning; } // when it is not running
    const std::string& name() const { return displayName; }  // such as ":3"
    Display* connection() const { return x; }

  private:
    pid_t server = -1;
    std::string displayName, whyNotRunning;
    Display* x = nullptr;
};

// Runs xdotool with the arguments on the display and waits for it; false if it failed. What it
// printed goes to `output` when one is given.
bool xdotool(const VirtualDisplay& display, const std::vector<std::string>& arguments,
             std::string* output = nullptr);

// The viewable top-level window of process `pid`, waiting for it to appear; 0 if none did.
Window windowOf(Display* x, pid_t pid, int timeoutMs);
void focusWindow(Display* x, Window window);
// The window's title (its WM_NAME), or empty when it has none.
std::string windowTitle(Display* x, Window window);
// Asks the window to close, as a window manager's close button does.
void askToClose(Display* x, Window window);

struct WindowPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0x00RRGGBB, row by row
};
bool captureWindow(Display* x, Window window, WindowPicture& picture);
// The part of the window's picture from (x, y), w x h, brought to the display's 640 x 400: each
// display pixel taken from the window pixel at its centre. Pixels outside the part that are
// not black are counted in `litOutside`.
struct PictureArea {
    int x = 0, y = 0, w = 0, h = 0; // all of the window when w is 0
};
void sampleToDisplay(const WindowPicture& picture, PictureArea area, DisplayImage& image,
                     int& litOutside);
// How many pixels of the window's area differ from the display picture. An area at least as
// large as the display is sampled at each display pixel's centre; in a smaller one each window
// pixel must show the display pixel at its own centre.
size_t differingPixels(const WindowPicture& picture, PictureArea area,
                       const DisplayImage& expected);
// Resizes the window as a window manager would, and waits until it has the size.
bool resizeWindow(Display* x, Window window, int width, int height);
