// The shared renderer and the fonts pinned down: every host is held against the headless
// host's pictures, so these golden pictures of the main screens are what holds the headless
// pictures themselves. A mismatch leaves the actual picture beside the golden one.
#include "tests/support/display_png.h"
#include "tests/support/gif_maker.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// Sixteen colours far apart, so that a wrong register or a wrong level shows.
std::vector<std::array<int16_t, 3>> pictureLevels() {
    std::vector<std::array<int16_t, 3>> levels;
    for (int16_t k = 0; k < 16; ++k)
        levels.push_back({int16_t(k * 4 + 3), int16_t((k * 23) % 64), int16_t(63 - k * 4)});
    return levels;
}

// Bands and rings, so that each zoom and layout of the preview samples a picture of its own.
int picturePixel(int x, int y) {
    int dx = x - 160, dy = y - 100;
    return (x / 8 + y / 5 + (dx * dx + dy * dy) / 900) % 16;
}

struct Moment {
    const char* name;
    const char* script; // the lines that lead from the moment before to this one
};

// Title, help and prompt with a name typed, the overview with the mouse pointer, the preview
// in both layouts, and the graphics text of the notice of a save that could not be made.
const Moment moments[] = {
    {"title", ""},
    {"help-and-prompt", "key Enter\ntext PIC\n"},
    {"overview", "key Enter\n"},
    {"preview-80x50", "key F1\n"},
    {"preview-80x25", "key F2\n"},
    {"save-refused", "key F4\n"},
};

TEST(RenderedScreens, MatchTheirGoldenPictures) {
    TempDir dir;
    writeFile(dir.work / "PIC.GIF", makeGif(screenPicture(pictureLevels(), picturePixel)));
    // Every output name taken, so that the save stops at its notice.
    writeFile(dir.work / "PIC.ANS", "taken");
    for (int n = 0; n <= 99; ++n)
        writeFile(dir.work / ((n <= 9 ? "PIC.AN" : "PIC.A") + std::to_string(n)), "taken");

    std::string script;
    for (const Moment& m : moments)
        script += std::string(m.script) + "shot " + (dir.out / m.name).string() + ".png\n";
    script += "key Enter\nkey Esc\nkey Esc\nkey Enter\n";
    HeadlessRun run = runHeadless(dir, script);
    ASSERT_EQ(run.status, 0) << run.errors;

    for (const Moment& m : moments) {
        SCOPED_TRACE(m.name);
        expectGoldenPng(dir.out / (std::string(m.name) + ".png"), std::string("render/") + m.name);
    }
}

} // namespace
