// The GIF reader, which gives a GIF's first image on its logical screen for writing it anew,
// against Pillow's reading of the first image (the decoder's own second opinion).
#include <gtest/gtest.h>

#include "tests/pictures/reading.h"
#include "tests/support/gif_maker.h"

namespace {

using pictures::Fault;

// The logical screen Pillow's reading gives: indices, 0 where the image does not reach.
struct PillowScreen {
    int status = 4;
    std::vector<uint8_t> indices;
    std::vector<uint8_t> table;
};

PillowScreen pillowScreen(const TempDir& dir, const fs::path& gif) {
    fs::path out = dir.out / (gif.filename().string() + ".bin");
    ProgramResult result = runProgramIn(
        dir.work, {"/usr/bin/python3", PILLOW_FRAME_SCRIPT, gif.string(), out.string()});
    PillowScreen screen;
    screen.status = result.status;
    if (result.status == 0) {
        screen.indices = readBytes(out);
        screen.table = readBytes(out.string() + ".pal");
    }
    return screen;
}

TEST(GifScreen, TheFirstImageOnItsScreenLikePillow) {
    const std::pair<const char*, const char*> files[] = {
        {"anim.gif", "an animation behind an application extension: its first frame"},
        {"comment.gif", "a comment before the image"},
        {"transp.gif", "a transparent index keeps its table colour"},
        {"hippoi.gif", "interlaced, behind a graphic control extension"},
        {"hopperi.gif", "GIF87a, interlaced photograph"},
        {"lct2.gif", "a local table overrides the global one"},
        {"inside.gif", "an image inside its screen: 0 around it"},
        {"bigcanv.gif", "a 1000 x 1000 screen, the image at 370,130"},
        {"c255.gif", "frequent clear codes"},
    };
    TempDir dir;
    for (const auto& [name, why] : files) {
        SCOPED_TRACE(std::string(name) + ": " + why);
        fs::path file = testdataPath(name);
        Reading ours = readFile(file);
        ASSERT_EQ(ours.fault, Fault::none) << pictures::faultText(ours.fault);
        PillowScreen pillow = pillowScreen(dir, file);
        ASSERT_EQ(pillow.status, 0);
        EXPECT_EQ(ours.picture.info.format, pictures::Format::gif);
        EXPECT_EQ(ours.picture.indices, pillow.indices);
        ASSERT_EQ(size_t(ours.picture.info.colourCount) * 3, pillow.table.size());
        for (int i = 0; i < ours.picture.info.colourCount; ++i) {
            const pictures::Colour& c = ours.picture.info.colours[i];
            EXPECT_EQ(c.red, pillow.table[3 * i]) << "entry " << i;
            EXPECT_EQ(c.green, pillow.table[3 * i + 1]) << "entry " << i;
            EXPECT_EQ(c.blue, pillow.table[3 * i + 2]) << "entry " << i;
        }
    }
}

TEST(GifScreen, DamagedAndHugeFilesAreRefused) {
    struct Case {
        const char* name;
        Fault fault;
        const char* why;
    };
    // The tree's own fixtures, each named after its fault (tests/pictures/bad).
    const fs::path bad = fs::path(TG_SOURCE_DIR) / "tests" / "pictures" / "bad";
    for (const Case& c : {
             Case{"empty-file.gif", Fault::notPicture, "no signature at all"},
             Case{"cut-inside-the-screen-descriptor.gif", Fault::damaged,
                  "a GIF signature, then the file ends"},
             Case{"no-image-before-the-trailer.gif", Fault::damaged,
                  "the tables, then the trailer"},
             Case{"lzw-code-outside-the-table.gif", Fault::damaged,
                  "the first code after the clear is beyond the table"},
             Case{"image-data-cut-short.gif", Fault::damaged,
                  "the file ends inside the image's first data block"},
         }) {
        EXPECT_EQ(readFile(bad / c.name).fault, c.fault) << c.name << ": " << c.why;
    }
    // The same faults in others' files of the shared corpus.
    for (const Case& c : {Case{"trunc.gif", Fault::damaged, "a drawing cut short"},
                          Case{"badcode.gif", Fault::damaged, "an impossible LZW code"},
                          Case{"nodata.gif", Fault::damaged, "no image"},
                          Case{"trunchdr.gif", Fault::damaged, "cut in the screen descriptor"},
                          Case{"empty.gif", Fault::notPicture, "an empty file"}}) {
        EXPECT_EQ(readFile(testdataPath(c.name)).fault, c.fault) << c.name << ": " << c.why;
    }
    // Screens no sane picture has, each with an image of one row, so that a reader that
    // believed them would fail on the data instead.
    struct Size {
        int width, height;
        bool interlaced;
        Fault fault;
    };
    for (const Size& s :
         {Size{65535, 65535, false, Fault::tooLarge}, Size{8192, 8192, true, Fault::tooLarge},
          Size{4096, 4096, true, Fault::damaged}}) {
        GifPicture gif;
        gif.screenWidth = s.width;
        gif.screenHeight = s.height;
        gif.globalTable = {{0, 0, 0}, {255, 255, 255}};
        gif.width = s.width;
        gif.height = 1;
        gif.interlaced = s.interlaced;
        gif.pixel = [](int x, int) { return x & 1; };
        std::vector<uint8_t> bytes = makeGif(gif);
        // Claim the full height in the image descriptor too, after the one row was written.
        size_t descriptor = 13 + 6;
        ASSERT_EQ(bytes[descriptor], ',');
        bytes[descriptor + 7] = uint8_t(s.height);
        bytes[descriptor + 8] = uint8_t(s.height >> 8);
        Collector collector;
        EXPECT_EQ(pictures::readPictureMemory(bytes.data(), bytes.size(), collector), s.fault)
            << s.width << " x " << s.height;
    }
}

} // namespace
