// convert against the interactive program: for a table of pictures and views, the file that
// the headless program saves after the keys that reach the view, and the bytes convert makes
// in process, are the same. GIF89a forms of the pictures give the same bytes as the pictures.
#include "convert/convert.h"
#include "tests/convert/pictures.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace {

const std::vector<View> views = {
    {1, 160, 100, 50}, {2, 160, 100, 25}, {3, 160, 100, 50}, {4, 160, 100, 50},
    {4, 0, 0, 25},     {1, 0, 0, 50},     {1, 319, 199, 50}, {1, 319, 199, 25},
    {2, 300, 20, 50},  {3, 50, 180, 25},  {1, 100, 60, 25},  {2, 17, 190, 50},
};

std::string converted(const fs::path& picture, const View& view) {
    std::string bytes, why;
    EXPECT_TRUE(ansiPictureOf(picture.string(), view, bytes, why)) << why;
    return bytes;
}

std::string describe(const View& v) {
    return "--zoom " + std::to_string(v.zoom) + " --centre " + std::to_string(v.centreX) + "," +
           std::to_string(v.centreY) + " --lines " + std::to_string(v.lines);
}

TEST(SameBytes, AsTheInteractiveSaveForEachPictureAndView) {
    for (const PictureCase& c : pictureCases()) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.why);
        TempDir dir;
        writeFile(dir.work / "CAT.GIF", makeGif(c.gif));
        for (const View& v : views) {
            SCOPED_TRACE(describe(v));
            EXPECT_EQ(converted(dir.work / "CAT.GIF", v), savedFor(dir, "CAT", v));
        }
    }
}

TEST(SameBytes, Gif89aFormsAsTheirPictures) {
    for (const PictureCase& c : pictureCases()) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.why);
        TempDir dir;
        std::vector<uint8_t> plain = makeGif(c.gif);
        GifPicture shifted = c.gif;
        shifted.pixel = [&c](int x, int y) { return c.gif.pixel(x + 1, y + 2); };
        const std::pair<const char*, std::vector<uint8_t>> forms[] = {
            {"extension blocks before the image, colour 0 transparent", withExtensions(plain, 0)},
            {"a transparent colour the image uses", withExtensions(plain, c.gif.pixel(3, 3))},
            {"an animation of two frames", withSecondFrame(plain, makeGif(shifted))},
        };
        writeFile(dir.work / "PLAIN.GIF", plain);
        for (const auto& [why, bytes] : forms) {
            SCOPED_TRACE(why);
            writeFile(dir.work / "FORM.GIF", bytes);
            for (const View& v : {views[0], views[3], views[9]}) {
                SCOPED_TRACE(describe(v));
                EXPECT_EQ(converted(dir.work / "FORM.GIF", v),
                          converted(dir.work / "PLAIN.GIF", v));
            }
        }
    }
}

// --to-gif: the file it writes is one the interactive program opens, and what that program
// saves from it is what convert makes of the picture it came from (for a GIF of at most
// 640 x 480, whose table and indices it keeps) or of the file itself (a photograph, whose
// colours a quantizer chose).
TEST(SameBytes, ToGifWritesWhatTheInteractiveProgramOpens) {
    std::vector<PictureCase> cases = pictureCases();
    const std::vector<View> someViews = {views[0], views[3], views[7]};
    for (size_t i : {size_t(0), size_t(2), size_t(3), size_t(4)}) {
        const PictureCase& c = cases[i];
        SCOPED_TRACE(std::string(c.name) + ": " + c.why);
        TempDir dir;
        writeFile(dir.work / "pic.gif", withExtensions(makeGif(c.gif), 1));
        ProgramResult made = runProgramIn(
            dir.work, {buildPath("tesseragrapher").string(), "convert", "--to-gif", "pic.gif"});
        ASSERT_EQ(made.status, 0) << made.errors;
        ASSERT_TRUE(fs::exists(dir.work / "pic-1.GIF")) << "pic.gif holds the first name";
        for (const View& v : someViews) {
            SCOPED_TRACE(describe(v));
            EXPECT_EQ(savedFor(dir, "pic-1", v), converted(dir.work / "pic.gif", v));
        }
    }
    TempDir dir;
    ProgramResult photo =
        runProgramIn(dir.work, {"/usr/bin/convert", "rose:", "-resize", "800x500!", "photo.png"});
    ASSERT_EQ(photo.status, 0) << photo.errors;
    ProgramResult made = runProgramIn(
        dir.work, {buildPath("tesseragrapher").string(), "convert", "--to-gif", "photo.png"});
    ASSERT_EQ(made.status, 0) << made.errors;
    std::vector<uint8_t> gif = readBytes(dir.work / "photo.GIF");
    ASSERT_GE(gif.size(), 13u + 768u);
    EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF87a");
    EXPECT_EQ(gif[6] | gif[7] << 8, 640) << "fitted into 640 x 480";
    EXPECT_EQ(gif[13 + 768], ',') << "the image straight after its 256-colour table";
    EXPECT_EQ(savedFor(dir, "photo", views[3]), converted(dir.work / "photo.GIF", views[3]));
}

} // namespace
