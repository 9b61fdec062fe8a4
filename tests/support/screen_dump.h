// The headless host's dump of the screen (a script's `dump` line and --end-dump): the video
// mode's number, then in the 256-colour mode the 320 x 200 indices and the 256 colour registers.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

constexpr uint8_t colourScreenMode = 0x13, textScreenMode = 0x03;
constexpr int dumpWidth = 320, dumpHeight = 200;
using Frame = std::vector<uint8_t>; // 320 x 200 indices, y * 320 + x

struct ScreenDump {
    uint8_t mode = 0; // 0 when there was no dump, or it was cut short
    Frame frame;      // empty outside the 256-colour mode
    std::array<std::array<uint8_t, 3>, 256> registers{}; // R, G, B, each 0..63
    bool colourScreen() const { return mode == colourScreenMode && !frame.empty(); }
    uint8_t pixel(int x, int y) const { return frame[size_t(y) * dumpWidth + size_t(x)]; }
};

// A dump from its bytes. A 256-colour dump of another length gives an empty dump (mode 0).
ScreenDump screenDumpOf(const std::vector<uint8_t>& bytes);
// The dump in a file. A missing file or a 256-colour dump cut short gives an empty dump and a
// failure that names the file.
ScreenDump readScreenDump(const std::filesystem::path& path);
// The same, and a failure (with an empty dump) unless it shows the 256-colour screen.
ScreenDump readColourDump(const std::filesystem::path& path);
