#include "tests/viewer/pattern_gif.h"

#include "tests/viewer/pattern.h"

#include <gif_lib.h>

#include <array>

namespace {

GifByteType eightBitLevel(int16_t level) {
    return GifByteType(level << 2 | level >> 4);
}

} // namespace

bool writePatternGif(const std::filesystem::path& path) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif)
        return false;
    EGifSetGifVersion(gif, false);
    ColorMapObject* table = GifMakeMapObject(256, nullptr);
    for (int k = 0; k < 256; ++k) {
        Colour c = patternColour(k);
        table->Colors[k] = {eightBitLevel(c[0]), eightBitLevel(c[1]), eightBitLevel(c[2])};
    }
    bool ok = EGifPutScreenDesc(gif, 320, 200, 8, 0, table) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, 320, 200, false, nullptr) == GIF_OK;
    std::array<GifPixelType, 320> row{};
    for (int y = 0; ok && y < 200; ++y) {
        for (int x = 0; x < 320; ++x)
            row[x] = patternIndex(x, y);
        ok = EGifPutLine(gif, row.data(), 320) == GIF_OK;
    }
    GifFreeMapObject(table);
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}
