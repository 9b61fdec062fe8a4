// Small GIF files made in the tests with giflib's encoder, for cases the corpus does not pin
// down exactly.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct Rgb {
    std::uint8_t red, green, blue;
};

struct GifSpec {
    int screenWidth = 0;
    int screenHeight = 0;
    int aspectByte = 0;
    std::vector<Rgb> globalTable; // 2, 4, ..., 256 entries, or none
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool interlaced = false;
    std::vector<Rgb> localTable;            // none, or 2, 4, ..., 256 entries
    std::function<int(int x, int y)> pixel; // the index at (x, y) of the image
};

// The whole file, trailer included; a spec with neither table gets none in the file.
std::vector<std::uint8_t> makeGif(const GifSpec& spec);

// The image's rows in the order the file holds them.
std::vector<int> rowsInFileOrder(int height, bool interlaced);
