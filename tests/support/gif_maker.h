// Small GIF files made in the tests with giflib's encoder, for cases the corpus does not pin
// down exactly.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

struct Rgb {
    uint8_t red, green, blue;
};

struct GifPicture {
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

// The whole file, trailer included; a picture with neither table gets none in the file.
std::vector<uint8_t> makeGif(const GifPicture& gif);

// The 8-bit table byte that gives back a 6-bit colour level (0..63) as its top six bits.
constexpr uint8_t byteOfLevel(int level) {
    return uint8_t(level * 4 + level / 16);
}

// A picture that fills the 320 x 200 screen, with a global table of 6-bit colour levels.
GifPicture screenPicture(const std::vector<std::array<int16_t, 3>>& levels,
                         std::function<int(int x, int y)> pixel);

// The image's rows in the order the file holds them.
std::vector<int> rowsInFileOrder(int height, bool interlaced);
