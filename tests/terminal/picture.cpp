#include "tests/terminal/picture.h"

#include "tests/support/gif_maker.h"
#include <gtest/gtest.h>

bool writeTestPicture(const fs::path& path) {
    // Colours far apart, and a pattern of small blocks, so that a scroll by one cell changes
    // most of the screen and the overview differs from every preview.
    GifPicture gif;
    gif.screenWidth = gif.width = 320;
    gif.screenHeight = gif.height = 200;
    for (int i = 0; i < 256; ++i)
        gif.globalTable.push_back({uint8_t(i * 37 % 256), uint8_t(i * 91 % 256), uint8_t(255 - i)});
    gif.pixel = [](int x, int y) {
        return ((x / 3) * 13 + (y / 5) * 29 + ((x / 24) ^ (y / 16)) * 7) & 0xFF;
    };
    std::vector<uint8_t> bytes = makeGif(gif);
    writeFile(path, bytes);
    // The program refuses a file with an extension block before the image.
    EXPECT_EQ(bytes.at(13 + 768), ',');
    return !bytes.empty();
}
