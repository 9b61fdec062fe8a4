#include "tests/terminal/picture.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

bool writeTestPicture(const fs::path& path) {
    // Colours far apart, and a pattern of small blocks, so that a scroll by one cell changes
    // most of the screen and the overview differs from every preview.
    std::array<GifColorType, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = {GifByteType(i * 37 % 256), GifByteType(i * 91 % 256), GifByteType(255 - i)};
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif) {
        ADD_FAILURE() << GifErrorString(error);
        return false;
    }
    ColorMapObject* map = GifMakeMapObject(256, table.data());
    EGifSetGifVersion(gif, false);
    bool ok = EGifPutScreenDesc(gif, 320, 200, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, 320, 200, false, nullptr) == GIF_OK;
    std::array<GifPixelType, 320> line{};
    for (int y = 0; ok && y < 200; ++y) {
        for (int x = 0; x < 320; ++x)
            line[x] = GifPixelType((x / 3) * 13 + (y / 5) * 29 + ((x / 24) ^ (y / 16)) * 7);
        ok = EGifPutLine(gif, line.data(), 320) == GIF_OK;
    }
    GifFreeMapObject(map);
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    if (!ok)
        ADD_FAILURE() << "giflib: " << GifErrorString(error);
    std::vector<uint8_t> bytes = readBytes(path);
    // The program refuses a file with an extension block before the image.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF87a");
    EXPECT_EQ(bytes.at(13 + 768), ',');
    return ok;
}

bool readScreenDump(const fs::path& path, ScreenDump& dump) {
    std::vector<uint8_t> bytes = readBytes(path);
    if (bytes.size() != 1 + 64000 + 768 || bytes[0] != 0x13) {
        ADD_FAILURE() << path << " is not a dump of the 256-colour screen";
        return false;
    }
    dump.indices.assign(bytes.begin() + 1, bytes.begin() + 64001);
    for (int i = 0; i < 256; ++i) {
        for (int c = 0; c < 3; ++c)
            dump.dac[i][c] = bytes[64001 + 3 * i + c];
    }
    return true;
}
