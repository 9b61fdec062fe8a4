// The window host lives in a module of its own beside the program (tesseragrapher-window.so),
// so that SDL and the libraries it brings are loaded only when a window is to be opened. The
// module holds the window host alone: the machine, the program and their state stay in the
// program, whose symbols the module binds to when it is loaded.
#pragma once

#include "platform/machine/machine.h"

#include <cstddef>
#include <memory>
#include <string>

inline constexpr const char* windowModuleName = "tesseragrapher-window.so";
inline constexpr const char* windowModuleEntry = "tesseragrapher_open_window";

// The module's one entry point: opens the window and hands back its host, or null with the
// cause (NUL-terminated, cut to `whySize` bytes) in `why`.
extern "C" {
using OpenWindowEntry = Host* (*)(char* why, size_t whySize);
}

// Loads the window module from the program's own directory and opens the window; null with
// the cause in `why` when there is no display, the module is missing or cannot be loaded, or
// no window could be opened.
std::unique_ptr<Host> openWindowHost(std::string& why);
