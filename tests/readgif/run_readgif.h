// Running the real readgif program and reading what it leaves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/support.h"

constexpr int screenWidth = 320;
constexpr int screenHeight = 200;

struct Decoded {
    int status = -1;
    std::vector<uint8_t> screen; // standard output: 64,000 indices when all is well
    std::string errors;          // standard error
    int at(int x, int y) const { return screen.at(static_cast<size_t>(y) * screenWidth + x); }
};

Decoded runReadgif(const fs::path& gif);

// Writes file as PICTURE.GIF in dir's work folder and runs readgif on it.
Decoded runReadgifOn(const TempDir& dir, const std::vector<uint8_t>& file);

// A readgif message: one short line.
void expectMessage(const Decoded& decoded, const std::string& text);
