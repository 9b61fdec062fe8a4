/*
 * Gathers the 256 pattern colours and the pattern's pixels into one picture, writes it as a GIF
 * and reports whether the file has content.
 */
#include "tests/viewer/pattern_gif.h"

#include "tests/support/gif_maker.h"
#include "tests/support/support.h"
#include "tests/viewer/pattern.h"

bool writePatternGif(const std::filesystem::path& path) {
    std::vector<std::array<int16_t, 3>> levels;
    for (int k = 0; k < 256; ++k)
        levels.push_back(patternColour(k));
    writeFile(path,
              makeGif(screenPicture(levels, [](int x, int y) { return patternIndex(x, y); })));
    return std::filesystem::file_size(path) > 0;
}
