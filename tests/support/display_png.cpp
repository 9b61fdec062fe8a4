/*
 * Decodes PNGs with libpng's simplified interface into 0x00RRGGBB pixels and compares two such
 * pictures exactly. The actual picture is read first, since without it there is nothing to compare
 * or keep; a golden picture that cannot be read counts as a mismatch.
 */
#include "tests/support/display_png.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

bool readDisplayPng(const fs::path& path, DisplayImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return false;
    // libpng converts palette and grey files to this format, so the buffer holds three bytes a
    // pixel whatever the file's own form.
    png.format = PNG_FORMAT_RGB;
    if (png.width != unsigned(displayWidth) || png.height != unsigned(displayHeight)) {
        // The read has begun but will not be finished, so its memory is freed here;
        // png_image_finish_read frees it by itself.
        png_image_free(&png);
        return false;
    }
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr))
        return false;
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = uint32_t(rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2]);
    return true;
}

void expectGoldenPng(const fs::path& actual, const std::string& goldenName) {
    fs::path golden = goldenPath(goldenName + ".png");
    fs::path actualCopy = goldenPath(goldenName + ".actual.png");
    auto got = std::make_unique<DisplayImage>();
    auto expected = std::make_unique<DisplayImage>();
    if (!readDisplayPng(actual, *got)) {
        ADD_FAILURE() << actual << " is not a 640 x 400 PNG";
        return;
    }
    if (readDisplayPng(golden, *expected) && *got == *expected) {
        // A copy left by an earlier mismatch would be stale now.
        fs::remove(actualCopy);
        return;
    }
    fs::create_directories(actualCopy.parent_path());
    fs::copy_file(actual, actualCopy, fs::copy_options::overwrite_existing);
    size_t differ = 0, first = got->size();
    for (size_t i = 0; i < got->size(); ++i) {
        if ((*got)[i] != (*expected)[i]) {
            ++differ;
            first = std::min(first, i);
        }
    }
    ADD_FAILURE() << "differs from golden picture " << golden << " in " << differ
                  << " pixels, the first at (" << first % displayWidth << ", "
                  << first / displayWidth << "); the actual picture is in " << actualCopy;
}
