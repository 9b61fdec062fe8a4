// The hand-off to the decoder and the capture, in process, with stand-in decoders: a script
// that writes a known screen, and none at all.
#include "colour/candidates.h"
#include "colour/matching.h"
#include "loader/capture.h"
#include "platform/machine/machine.h"
#include "state/state.h"
#include "tests/support/support.h"
#include "viewer/overview.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr int width = 320, height = 200;

// Indices 0..15 that differ from pixel to pixel, over the wait box's place as everywhere.
uint8_t patternPixel(int x, int y) {
    // The value goes up by 1 to the right and by 3 downwards, modulo 16, so a capture that is
    // shifted or has its rows mixed up shows as wrong pixels. Pixel (5, 4) is 17 % 16 = 1.
    return uint8_t((x + 3 * y) % 16);
}

// decodeAndCapture takes its input from global state, so SetUp puts there what reading a picture's
// header would have left: a palette of 16 entries, its last index and its brightest index.
class Capture : public ::testing::Test {
  protected:
    void SetUp() override {
        createTables();
        loadBasePalette();
        paletteLastIndex = 15;
        // The levels stay within the six bits of a palette register: entry 9 is {36, 27, 9} and
        // entry 15 is {60, 3, 15}.
        for (int16_t i = 0; i <= paletteLastIndex; ++i)
            GifPalette[i] = {int16_t(4 * i), int16_t(63 - 4 * i), int16_t(i)};
        // Any index but 0 makes the wait box's letters visible, so a box left behind would spoil
        // the pattern.
        brightestIndex = 9;
        setVideoMode(VideoMode::text80x25);
        // The folder starts empty, so a test that installs no decoder has none to find.
        fs::create_directories(dir.root / "programs");
        machine().programDirectory = (dir.root / "programs").string();
    }
    void TearDown() override { machine().programDirectory.clear(); }

    // A decoder that notes its argument and draws the pattern.
    void installPatternDecoder() {
        std::vector<uint8_t> screen(width * height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                screen[y * width + x] = patternPixel(x, y);
        }
        writeFile(dir.out / "screen.bin", screen);
        fs::path decoder = dir.root / "programs" / "readgif";
        // printf '%s' adds no newline, so the noted argument can be compared exactly. After that
        // the script's standard output is just the 64000 bytes of the screen, row by row.
        writeFile(decoder, "#!/bin/sh\nprintf '%s' \"$1\" > '" + (dir.out / "argument").string() +
                               "'\ncat '" + (dir.out / "screen.bin").string() + "'\n");
        // A file is written without execute permission, and the script could not be started as a
        // program.
        fs::permissions(decoder, fs::perms::owner_all);
    }

    // The offset is in bytes from the start of the capture. Two header values take the first 4
    // bytes, so pixel (x, y) is at 4 + 320 * y + x.
    uint8_t capturedByte(int32_t offset) { return bufferByte(PictureCapture, offset); }

    TempDir dir;
};

TEST_F(Capture, TheDecodedScreenIsCapturedWithoutTheWaitBoxAndColoursAreMatched) {
    installPatternDecoder();
    // The name on the disk differs in case from the one in pictureSpec. Six bytes are enough, as
    // the script never reads the file.
    writeFile(dir.work / "Cat.gif", "GIF87a");
    pictureSpec = (dir.work / "CAT.GIF").string();

    Stage next = decodeAndCapture();

    // The next stage is only compared, not run, so the screen and the capture stay as
    // decodeAndCapture left them.
    EXPECT_EQ(next.run, &startOverview);
    const Video& video = machine().video;
    EXPECT_EQ(video.mode, VideoMode::colour320x200);
    // The decoder got the name, in its spelling on the disk.
    EXPECT_EQ(readText(dir.out / "argument"), (dir.work / "Cat.gif").string());
    // 2560 is 8 x 320, and 200 is the number of rows.
    EXPECT_EQ(PictureCapture[0], 2560);
    EXPECT_EQ(PictureCapture[1], 200);
    int capturedWrong = 0, shownWrong = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            capturedWrong += capturedByte(4 + 320 * y + x) != patternPixel(x, y);
            shownWrong += video.pixel(x, y) != patternPixel(x, y);
        }
    }
    EXPECT_EQ(capturedWrong, 0);
    EXPECT_EQ(shownWrong, 0) << "the wait box is still on the screen";
    // The picture's colours in registers 0..paletteLastIndex; the rest as the mode set them.
    std::array<std::array<uint8_t, 3>, 256> standard;
    loadDefaultPalette(standard);
    for (int i = 0; i < 256; ++i) {
        std::array<uint8_t, 3> expected =
            i <= paletteLastIndex
                ? std::array<uint8_t, 3>{uint8_t(GifPalette[i][0]), uint8_t(GifPalette[i][1]),
                                         uint8_t(GifPalette[i][2])}
                : standard[i];
        EXPECT_EQ(video.dac[i], expected) << "register " << i;
    }
    EXPECT_EQ(candidateCount, 376);
    // The table left by decodeAndCapture is kept and the global one cleared before it is built
    // again, so the two can agree only if both runs produced the same matches.
    std::array<int16_t, 256> matched = ColourMatch;
    ColourMatch = {};
    buildCandidates();
    matchPalette();
    EXPECT_EQ(matched, ColourMatch);
}

TEST_F(Capture, WithoutADecoderItsErrorTextIsThePicture) {
    pictureSpec = "CAT.GIF";
    Stage next = decodeAndCapture();
    EXPECT_EQ(next.run, &startOverview);
    int textPixels = 0, elsewhere = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The first text row is 8 pixels high, so its glyphs lie in y 0..7 and anything below
            // counts as elsewhere.
            uint8_t p = capturedByte(4 + 320 * y + x);
            (y < 8 ? textPixels : elsewhere) += p != 0;
        }
    }
    EXPECT_GT(textPixels, 100); // "Bad command or file name" on the first text row
    EXPECT_EQ(elsewhere, 0);
}

TEST_F(Capture, TheWaitBoxCoversItsCellsOnlyInTheBrightestColourOnZero) {
    struct Case {
        int16_t brightest;
        bool textShows;
    };
    for (Case c : {Case{9, true}, Case{0, false}, Case{255, true}}) {
        setVideoMode(VideoMode::colour320x200);
        Video& video = machine().video;
        // 200 is neither 0 nor any of the brightest indices tried, so every pixel the box writes
        // can be told from the background.
        std::fill(video.frame.begin(), video.frame.begin() + width * height, uint8_t(200));
        brightestIndex = c.brightest;
        showWaitBox();
        int outsideChanged = 0, foreign = 0, lit = 0, litInBlankRows = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint8_t p = video.pixel(x, y);
                // The box is 112 x 32 pixels: 14 by 4 cells of 8 x 8, from column 13 and row 10.
                bool inBox = x >= 104 && x <= 215 && y >= 80 && y <= 111;
                if (!inBox) {
                    outsideChanged += p != 200;
                    continue;
                }
                // A pixel in the box that still holds 200 counts here too, so the box must cover
                // all of its cells.
                foreign += p != 0 && p != c.brightest;
                // Of the four rows of cells the first and the last hold no text; letters may
                // appear only in y 88..103.
                bool blankRow = y < 88 || y > 103;
                lit += p != 0;
                litInBlankRows += blankRow && p != 0;
            }
        }
        EXPECT_EQ(outsideChanged, 0) << c.brightest;
        EXPECT_EQ(foreign, 0) << c.brightest;
        EXPECT_EQ(litInBlankRows, 0) << c.brightest;
        if (c.textShows)
            EXPECT_GT(lit, 200) << c.brightest; // the glyphs of 22 letters
        else
            EXPECT_EQ(lit, 0) << "an all-black picture's box is a plain block";
    }
}

} // namespace
