/*
 * Builds the tests' picture material and drives the headless program to a saved view. Pictures
 * start as descriptions whose pixels and tables are computed from fixed formulas, so every run
 * sees the same data. The GIF helpers edit the bytes of a finished file by offset, and the
 * second-frame form is built on the extension form. The PNG writers pass pixels to libpng and
 * report failure as a test expectation, not as a return value.
 */
#include "tests/convert/pictures.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include <gtest/gtest.h>
#include <png.h>

namespace {

// Neighbouring pixels close in index, with noise, as a photograph's indices often are.
int photoIndex(int x, int y, int n) {
    // Unsigned arithmetic, so the products wrap without undefined behaviour.
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
    int smooth = (x / 3 + y / 5 + (x * y) / 211) % n;
    // The noise adds 0 to 4, and the second remainder keeps the index inside the table: with n =
    // 16, 14 + 4 gives 2.
    return int((smooth + h % 5) % uint32_t(n));
}

GifPicture picture(int screenW, int screenH, int left, int top, int w, int h, bool interlaced,
                   int globalCount, int localCount) {
    GifPicture s;
    s.screenWidth = screenW;
    s.screenHeight = screenH;
    s.left = left;
    s.top = top;
    s.width = w;
    s.height = h;
    s.interlaced = interlaced;
    if (globalCount > 0)
        s.globalTable = spreadColours(globalCount, 7);
    if (localCount > 0)
        s.localTable = spreadColours(localCount, 11);
    // Indices must fit the table the image uses, so a local count wins over the global one: 8
    // global and 64 local colours give indices 0 to 63.
    int n = localCount > 0 ? localCount : globalCount;
    // n is captured by value because the function outlives this call. It also answers for
    // coordinates past the picture's edge, which a test's shifted copy asks for.
    s.pixel = [n](int x, int y) { return photoIndex(x, y, n); };
    return s;
}

// Bytes in a colour table, from a GIF flags byte: the top bit says there is one, the low three
// bits give its size. 0x87 gives 3 << 8 = 768, for 256 colours.
size_t tableSize(uint8_t flags) {
    return (flags & 0x80) != 0 ? 3u << ((flags & 7) + 1) : 0;
}

// Holds only for a file with nothing between its global table and its first image: 6 bytes of
// signature, 7 of screen descriptor, then the table. With 256 colours the image starts at 781.
size_t firstImageAt(const std::vector<uint8_t>& gif) {
    return 13 + tableSize(gif[10]);
}

} // namespace

namespace {

// The keys, without a mouse, from a fresh start to the view and its save: the overview opens
// with the pointer at the screen's centre, (160, 100), and a key moves it a pixel; where the
// program stops it near an edge, the keys beyond do nothing, so the script needs no knowledge
// of where that is (nor of how the preview then moves its centre inside the picture). F1
// opens the preview at the pointer, F1 steps the zoom, F2 takes the 80 x 25 layout, F4 saves.
std::string scriptFor(const View& v, const std::string& picture) {
    std::ostringstream s;
    s << "key Enter\ntext " << picture << "\nkey Enter\n";
    auto keys = [&s](const char* key, int n) {
        for (int i = 0; i < n; ++i)
            s << "key " << key << "\n";
    };
    // Centre (40, 30) gives 120 times Left and 70 times Up. At 160 or 100 the count is 0, so the
    // direction chosen there does not matter.
    keys(v.centreX > 160 ? "Right" : "Left", std::abs(v.centreX - 160));
    keys(v.centreY > 100 ? "Down" : "Up", std::abs(v.centreY - 100));
    // The first F1 opens the preview and the others step it, so zoom 3 takes three.
    keys("F1", v.zoom);
    keys("F2", v.lines == 25 ? 1 : 0);
    s << "key F4\nkey Esc\nkey Esc\nkey Enter\n";
    return s.str();
}

} // namespace

std::string savedFor(const TempDir& dir, const std::string& stem, const View& view) {
    HeadlessRun run = runHeadless(dir, scriptFor(view, stem), {"--no-mouse"});
    EXPECT_EQ(run.status, 0) << run.errors << run.endScreen;
    fs::path saved = dir.work / (stem + ".ANS");
    EXPECT_TRUE(fs::exists(saved)) << saved;
    // A missing file gives an empty string, so the test records the failure and goes on.
    std::string bytes = fs::exists(saved) ? readText(saved) : std::string();
    fs::remove(saved);
    return bytes;
}

std::vector<Rgb> spreadColours(int n, uint32_t seed) {
    std::vector<Rgb> colours;
    uint32_t state = seed * 2654435761u + 1;
    for (int i = 0; i < n; ++i) {
        // The colours come from the upper three bytes, since the lowest byte of such a sequence
        // repeats within 256 steps.
        state = state * 1664525u + 1013904223u;
        colours.push_back({uint8_t(state >> 24), uint8_t(state >> 16), uint8_t(state >> 8)});
    }
    return colours;
}

// Tests pick some cases by position, so a new one belongs at the end.
std::vector<PictureCase> pictureCases() {
    return {
        {"full", "the 320 x 200 screen, 256 colours",
         picture(320, 200, 0, 0, 320, 200, false, 256, 0)},
        {"small", "smaller than the screen: the rest is colour 0",
         picture(100, 60, 0, 0, 100, 60, false, 16, 0)},
        {"offset", "an image placed on its screen, with a local table over the global one",
         picture(320, 200, 37, 21, 200, 120, false, 8, 64)},
        {"interlaced", "interlaced, with a local table and no global one",
         picture(300, 180, 0, 0, 300, 180, true, 0, 16)},
        {"large", "larger than the screen: brought down at 4:3",
         picture(640, 480, 0, 0, 640, 480, false, 256, 0)},
        {"wide", "wide, offset and interlaced, brought down, with both tables",
         picture(1000, 300, 200, 30, 700, 250, true, 256, 32)},
    };
}

std::vector<uint8_t> withExtensions(const std::vector<uint8_t>& gif, int transparent) {
    const std::vector<uint8_t> blocks = {
        // graphic control: transparent colour `transparent`, a delay of 10
        0x21, 0xF9, 4, 0x09, 10, 0, uint8_t(transparent), 0,
        // comment
        0x21, 0xFE, 5, 'h', 'e', 'l', 'l', 'o', 0,
        // application: loop for ever
        0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0,
        // plain text
        0x21, 0x01, 12, 0, 0, 0, 0, 40, 0, 8, 0, 8, 8, 1, 0, 2, 'h', 'i', 0};
    std::vector<uint8_t> out = gif;
    // The signature is overwritten at equal length, so the offset worked out from the original
    // file still holds.
    std::copy_n("GIF89a", 6, out.begin());
    out.insert(out.begin() + long(firstImageAt(gif)), blocks.begin(), blocks.end());
    return out;
}

std::vector<uint8_t> withSecondFrame(const std::vector<uint8_t>& gif,
                                     const std::vector<uint8_t>& other) {
    std::vector<uint8_t> out = withExtensions(gif, 0);
    // Leaves out the final trailer byte, and with it the header and global table of `other`: a
    // frame without a local table takes its colours from the first file's global one.
    std::vector<uint8_t> frame(other.begin() + long(firstImageAt(other)), other.end() - 1);
    const std::vector<uint8_t> control = {0x21, 0xF9, 4, 0x04, 10, 0, 0, 0};
    // Both inserts go just before the trailer, so the control block must go in first to precede
    // its frame.
    out.insert(out.end() - 1, control.begin(), control.end());
    out.insert(out.end() - 1, frame.begin(), frame.end());
    return out;
}

std::vector<uint8_t> screenIndices(const GifPicture& gif) {
    std::vector<uint8_t> screen(size_t(gif.screenWidth) * size_t(gif.screenHeight), 0);
    // The image is cut at the screen's right and bottom edges; left and top must not be negative.
    // With the image at (37, 21) on a 320-wide screen, its first pixel lands at 21 * 320 + 37 =
    // 6757.
    for (int y = 0; y < gif.height && gif.top + y < gif.screenHeight; ++y) {
        for (int x = 0; x < gif.width && gif.left + x < gif.screenWidth; ++x)
            screen[size_t((gif.top + y) * gif.screenWidth + gif.left + x)] =
                uint8_t(gif.pixel(x, y));
    }
    return screen;
}

std::vector<Rgb> imageTable(const GifPicture& gif) {
    return gif.localTable.empty() ? gif.globalTable : gif.localTable;
}

void writeRgbPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
    // Zeroed first, as libpng requires of the fields not set below.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 means rows packed without padding, so rgb must hold 3 * width * height
    // bytes.
    EXPECT_NE(png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr), 0)
        << image.message;
}

void writePalettePng(const std::string& path, int width, int height, const std::vector<Rgb>& table,
                     const std::vector<uint8_t>& indices) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = png_uint_32(table.size());
    // libpng takes the colour map as flat bytes, three an entry in the order red, green, blue.
    std::vector<uint8_t> colours;
    for (const Rgb& c : table)
        colours.insert(colours.end(), {c.red, c.green, c.blue});
    EXPECT_NE(png_image_write_to_file(&image, path.c_str(), 0, indices.data(), 0, colours.data()),
              0)
        << image.message;
}
