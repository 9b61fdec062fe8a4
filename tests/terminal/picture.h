// The picture the terminal tests convert: a GIF87a made with giflib's encoder, 320 x 200 with
// 256 colours and no extension block, so that the program takes it.
#pragma once

#include "tests/support/support.h"

#include <array>
#include <cstdint>

// Writes the picture; false (with a failure added) when giflib cannot.
bool writeTestPicture(const fs::path& path);

// A dump of the 256-colour screen from the headless host: the indices and the registers.
struct ScreenDump {
    std::vector<uint8_t> indices;                  // 320 x 200
    std::array<std::array<uint8_t, 3>, 256> dac{}; // 0..63
};
bool readScreenDump(const fs::path& path, ScreenDump& dump);
