// --fit and --middle: a small picture enlarged (each pixel repeated) or moved to the middle of
// the screen gives the file of the picture Pillow enlarges by its nearest pixel and pastes
// there, on the colour the screen has around the picture; pictures that already fill what the
// options would fill are left as they are.
#include "convert/convert.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

namespace {

// Pillow's pictures: the small ones, and what each should become on the screen. A palette
// picture's colour 0 is dark red, so that the screen around it is told from black. Sizes are
// chosen so that no enlarged pixel's centre falls on the border of two pixels.
const char* const script = R"(
from PIL import Image
def pattern(w, h, colours):
    return [(x * 7 + y * 3) % colours for y in range(h) for x in range(w)]
palette = [120, 0, 0] + [(i * 37) % 256 for i in range(3, 768)]
def indexed(w, h):
    im = Image.new('P', (w, h))
    im.putpalette(palette)
    im.putdata(pattern(w, h, 40))
    return im
def on_screen(im, size, left, w=320, h=200):
    big = im.resize(size, Image.NEAREST)
    screen = Image.new(im.mode, (w, h), 0)
    if im.mode == 'P':
        screen.putpalette(palette)
    screen.paste(big, (left, 0))
    return screen
small = indexed(100, 100)
small.save('small.gif')
small.save('small.png')
on_screen(small, (240, 200), 0).save('small-fit.png')
on_screen(small, (100, 100), 110, h=100).save('small-middle.png')
on_screen(small, (240, 200), 40).save('small-fit-middle.png')
rgb = Image.new('RGB', (96, 72))
rgb.putdata([(x * 2, y * 3, (x * y) % 256) for y in range(72) for x in range(96)])
rgb.save('rgb.png')
on_screen(rgb, (320, 200), 0).save('rgb-fit.png')
on_screen(rgb, (96, 72), 112, h=72).save('rgb-middle.png')
indexed(320, 100).save('wide.gif')
indexed(400, 400).save('large.gif'))";

class Placed : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir = new TempDir;
        ProgramResult made = runProgramIn(dir->work, {"/usr/bin/python3", "-c", script});
        ASSERT_EQ(made.status, 0) << made.errors;
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    static std::string converted(const char* name, const View& view, Placement placement) {
        std::string bytes, why;
        EXPECT_TRUE(ansiPictureOf((dir->work / name).string(), view, bytes, why, placement))
            << name << ": " << why;
        return bytes;
    }
    static TempDir* dir;
};
TempDir* Placed::dir = nullptr;

const View views[] = {{4, 160, 100, 50}, {1, 40, 30, 25}, {2, 240, 150, 50}};

TEST_F(Placed, APictureGivesTheFileOfItsEnlargedOrMovedSelf) {
    struct Case {
        const char* picture;
        Placement placement;
        const char* same; // the picture whose plain conversion it must be
        const char* why;
    } cases[] = {
        {"small.gif", {true, false}, "small-fit.png", "a GIF enlarged to the screen's height"},
        {"small.png", {true, false}, "small-fit.png", "a palette PNG the same"},
        {"small.gif", {false, true}, "small-middle.png", "moved to the middle, on its colour 0"},
        {"small.gif", {true, true}, "small-fit-middle.png", "enlarged, then in the middle"},
        {"rgb.png", {true, false}, "rgb-fit.png", "an RGB picture of 4:3 fills the screen"},
        {"rgb.png", {false, true}, "rgb-middle.png", "an RGB picture in the middle, on black"},
        {"rgb.png", {true, true}, "rgb-fit.png", "filling the width, it has no middle"},
        {"wide.gif", {true, true}, "wide.gif", "as wide as the screen: enlarging would cut it"},
        {"large.gif", {true, false}, "large.gif", "brought down already: fitting adds nothing"},
    };
    for (const Case& c : cases) {
        for (const View& v : views) {
            SCOPED_TRACE(std::string(c.picture) + " (" + c.why + "), zoom " +
                         std::to_string(v.zoom));
            EXPECT_EQ(converted(c.picture, v, c.placement), converted(c.same, v, {})) << c.why;
        }
    }
    // The one case no picture of Pillow's stands for: a picture the decoder brought down to
    // less than the screen's width, moved to its middle.
    EXPECT_NE(converted("large.gif", views[0], {false, true}),
              converted("large.gif", views[0], {}));
}

TEST_F(Placed, TheCommandLineTakesThemForAnsiPicturesOnly) {
    fs::path program = buildPath("tesseragrapher");
    ProgramResult r = runProgramIn(
        dir->work, {program.string(), "convert", "--fit", "--middle", "-o", "-", "small.gif"});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.output, converted("small.gif", views[0], {true, true}));
    for (const char* option : {"--fit", "--middle"}) {
        r = runProgramIn(dir->work, {program.string(), "convert", option, "--to-gif", "small.gif"});
        EXPECT_EQ(r.status, 2) << option;
        EXPECT_NE(r.errors.find(std::string("options '") + option +
                                "' and '--to-gif' cannot be used together"),
                  std::string::npos)
            << r.errors;
    }
}

} // namespace
