// The screenshot key's file: the display as shown, under a name no file has.
#include "hosts/sdl/screenshot.h"

#include "platform/machine/render.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>

namespace {

// Runs a test in the directory and goes back afterwards.
class InDirectory {
  public:
    // The old directory is read in the initialiser list, before the body changes it, so the
    // destructor has the right path to return to.
    explicit InDirectory(const fs::path& dir) : before(fs::current_path()) {
        fs::current_path(dir);
    }
    ~InDirectory() { fs::current_path(before); }

  private:
    fs::path before;
};

TEST(ScreenshotTest, TakesTheFirstNameNoFileHasInAnyCaseAndWritesTheDisplay) {
    TempDir dir;
    // Numbers 1, 2 and 4 are taken, each in another spelling, so the first save must get 3. The
    // second must pass over both that new file and 4, and get 5.
    writeFile(dir.work / "SHOT0001.PNG", "first");
    writeFile(dir.work / "shot0002.png", "second");
    writeFile(dir.work / "Shot0004.Png", "fourth");
    Machine& m = machine();
    m.video.setMode(VideoMode::text80x25);
    m.video.print("A SCREENSHOT", true);
    Written first, second;
    {
        // saveScreenshot is given no directory, so the files land in the current one.
        InDirectory here(dir.work);
        first = saveScreenshot(m);
        second = saveScreenshot(m);
    }
    ASSERT_TRUE(first.ok) << first.why;
    EXPECT_EQ(first.name, "SHOT0003.PNG");
    ASSERT_TRUE(second.ok) << second.why;
    EXPECT_EQ(second.name, "SHOT0005.PNG");
    EXPECT_EQ(readText(dir.work / "SHOT0001.PNG"), "first");
    EXPECT_EQ(readText(dir.work / "shot0002.png"), "second");
    EXPECT_EQ(readText(dir.work / "Shot0004.Png"), "fourth");

    DisplayImage expected;
    renderDisplay(m, expected);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&png, (dir.work / "SHOT0003.PNG").c_str()));
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it.
    png.format = PNG_FORMAT_RGB;
    ASSERT_EQ(png.width, unsigned(displayWidth));
    ASSERT_EQ(png.height, unsigned(displayHeight));
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(png));
    ASSERT_TRUE(png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr));
    for (size_t i = 0; i < expected.size(); ++i) {
        // Three bytes make one 0x00RRGGBB value: 0x12, 0x34, 0x56 give 0x123456.
        uint32_t got = uint32_t(rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2]);
        ASSERT_EQ(got, expected[i]) << "pixel " << i;
    }
}

TEST(ScreenshotTest, ANameTakenByADirectoryIsSkipped) {
    TempDir dir;
    // The lower-case spelling means that, where case matters, SHOT0001.PNG itself could still be
    // created; only a comparison ignoring case that also counts directories moves on to 2.
    fs::create_directory(dir.work / "shot0001.png");
    Written shot;
    {
        InDirectory here(dir.work);
        shot = saveScreenshot(machine());
    }
    ASSERT_TRUE(shot.ok) << shot.why;
    EXPECT_EQ(shot.name, "SHOT0002.PNG");
    EXPECT_TRUE(fs::is_directory(dir.work / "shot0001.png"));
}

} // namespace
