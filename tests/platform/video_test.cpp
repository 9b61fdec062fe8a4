#include "platform/failure.h"
#include "platform/machine/machine.h"
#include "platform/platform.h"
#include "state/state.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

Video& video() {
    return machine().video;
}

void paintKnownFrame() {
    setVideoMode(VideoMode::colour320x200);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x)
            video().frame[y * 320 + x] = uint8_t((x * 7 + y * 13) & 0xFF);
    }
}

TEST(SaveBuffer, FullScreenLayoutAndCapturedPixel) {
    paintKnownFrame();
    saveRect(0, 0, 319, 199, PictureCapture);
    EXPECT_EQ(PictureCapture[0], 2560); // width in bits
    EXPECT_EQ(PictureCapture[1], 200);
    // Pixel (x, y) is byte 4 + 320y + x: the low byte of word 2 for (0, 0), its high byte for (1,
    // 0).
    EXPECT_EQ(PictureCapture[2] & 0xFF, video().pixel(0, 0));
    EXPECT_EQ((PictureCapture[2] >> 8) & 0xFF, video().pixel(1, 0));
    EXPECT_EQ(bufferByte(PictureCapture, 64003), video().pixel(319, 199));
    struct Case {
        int16_t x, y;
    };
    for (Case c :
         {Case{0, 0}, Case{1, 0}, Case{319, 0}, Case{0, 199}, Case{319, 199}, Case{160, 100}}) {
        EXPECT_EQ(capturedPixel(c.x, c.y), video().pixel(c.x, c.y)) << c.x << "," << c.y;
    }
}

TEST(SaveBuffer, RestorePutsARectangleBackAtAnotherPlace) {
    paintKnownFrame();
    saveRect(10, 20, 20, 30, ScratchBuffer);
    EXPECT_EQ(ScratchBuffer[0], 11 * 8);
    EXPECT_EQ(ScratchBuffer[1], 11);
    uint8_t corner = video().pixel(10, 20), far = video().pixel(20, 30);
    fillBox(0, 0, 319, 199, 0);
    restoreRect(100, 50, ScratchBuffer);
    EXPECT_EQ(video().pixel(100, 50), corner);
    EXPECT_EQ(video().pixel(110, 60), far);
    EXPECT_EQ(video().pixel(111, 60), 0);
    EXPECT_EQ(video().pixel(99, 50), 0);
}

// A fresh program's scratch buffer holds no box, whatever an earlier run saved in it.
TEST(SaveBuffer, CreateTablesLeavesNoBoxToRestore) {
    paintKnownFrame();
    saveRect(10, 20, 20, 30, ScratchBuffer);
    createTables();
    EXPECT_THROW(restoreRect(100, 50, ScratchBuffer), PlatformFailure);
}

TEST(SaveBuffer, BoxesOffTheScreenAreFailuresNotWrites) {
    paintKnownFrame();
    EXPECT_THROW(saveRect(0, 0, 320, 199, ScratchBuffer), PlatformFailure);
    EXPECT_THROW(fillBox(-1, 0, 10, 10, 1), PlatformFailure);
    EXPECT_THROW(drawBoxOutline(0, 190, 10, 200, 1), PlatformFailure);
    saveRect(0, 0, 315, 199, ScratchBuffer);                         // the largest scroll copy fits
    EXPECT_THROW(restoreRect(5, 0, ScratchBuffer), PlatformFailure); // would leave the screen
    restoreRect(4, 0, ScratchBuffer);
}

TEST(Drawing, BoxesIncludeBothCorners) {
    setVideoMode(VideoMode::colour320x200);
    fillBox(4, 8, 7, 11, 9);
    drawBoxOutline(155, 95, 165, 105, 3);
    EXPECT_EQ(video().pixel(4, 8), 9);
    EXPECT_EQ(video().pixel(7, 11), 9);
    EXPECT_EQ(video().pixel(8, 11), 0);
    EXPECT_EQ(video().pixel(155, 95), 3);
    EXPECT_EQ(video().pixel(165, 105), 3);
    EXPECT_EQ(video().pixel(160, 100), 0); // inside the frame stays
    EXPECT_EQ(video().pixel(160, 105), 3);
}

// Every width the fill takes by its own path (short rows, the 4 to 8 of the preview's cells,
// long rows), at both edges of the screen: exactly the box changes.
TEST(Drawing, BoxesOfEveryWidthFillTheirPixelsAndNoOthers) {
    for (int width : {1, 2, 3, 4, 5, 7, 8, 9, 16, 319, 320}) {
        for (int x1 : {0, 320 - width}) {
            setVideoMode(VideoMode::colour320x200);
            fillBox(int16_t(x1), 3, int16_t(x1 + width - 1), 6, 42);
            int wrong = 0;
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 320; ++x) {
                    bool inside = x >= x1 && x < x1 + width && y >= 3 && y <= 6;
                    wrong += video().pixel(x, y) != (inside ? 42 : 0);
                }
            EXPECT_EQ(wrong, 0) << "width " << width << " from x " << x1;
        }
    }
}

// A mode change starts from a black frame, whatever the mode before drew on (the two-colour
// mode's frame is twice the size of the 256-colour one).
TEST(Drawing, AModeChangeClearsTheWholeFrame) {
    struct Case {
        VideoMode from, to;
        int drawn; // bytes of the frame written in the first mode
    };
    for (Case c : {Case{VideoMode::mono640x200, VideoMode::colour320x200, 640 * 200},
                   Case{VideoMode::colour320x200, VideoMode::text80x25, 320 * 200},
                   Case{VideoMode::colour320x200, VideoMode::colour320x200, 320 * 200}}) {
        setVideoMode(c.from);
        std::fill_n(video().frame.begin(), c.drawn, uint8_t(9));
        setVideoMode(c.to);
        EXPECT_EQ(std::count(video().frame.begin(), video().frame.end(), 0),
                  ptrdiff_t(video().frame.size()))
            << int(c.from) << " to " << int(c.to);
        if (c.to == VideoMode::text80x25)
            continue; // the text mode's clear is of the text screen
        std::fill_n(video().frame.begin(), 320 * 200, uint8_t(9));
        clearScreen();
        EXPECT_EQ(std::count(video().frame.begin(), video().frame.end(), 0),
                  ptrdiff_t(video().frame.size()));
    }
}

// The wait box: four 14-character texts at rows 11..14, column 14 of the 40-column grid.
TEST(GraphicsText, CellsArePaintedWholeInTheTextColourOnColourZero) {
    setVideoMode(VideoMode::colour320x200);
    fillBox(0, 0, 319, 199, 200);
    setTextColour(77);
    const char* texts[] = {"              ", " PLEASE  WAIT ", "  CONVERTING  ", "              "};
    for (int i = 0; i < 4; ++i) {
        placeCursor(int16_t(11 + i), 14);
        printText(texts[i], false);
    }
    int minX = 320, minY = 200, maxX = -1, maxY = -1, lit = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            uint8_t p = video().pixel(x, y);
            if (p == 200)
                continue;
            EXPECT_TRUE(p == 0 || p == 77) << x << "," << y;
            lit += p == 77;
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    }
    EXPECT_EQ(minX, 104);
    EXPECT_EQ(maxX, 215);
    EXPECT_EQ(minY, 80);
    EXPECT_EQ(maxY, 111);
    EXPECT_GT(lit, 100); // the letters are there
}

TEST(TextScreen, ALineEndOnTheLastRowScrollsAndTheLastCellDoesNot) {
    setVideoMode(VideoMode::text80x25);
    printText("first", true);
    placeCursor(25, 1);
    printText(std::string(80, 'x'), false); // filling the last row leaves the screen still
    EXPECT_EQ(video().cell(1, 1).character, 'f');
    EXPECT_EQ(video().cursorRow, 25);
    printText("", true);
    EXPECT_EQ(video().cell(24, 1).character, 'x');
    EXPECT_EQ(video().cell(25, 1).character, ' ');
    EXPECT_EQ(video().cell(1, 1).character, ' '); // "first" scrolled away
    EXPECT_EQ(video().cursorRow, 25);
    EXPECT_EQ(video().cursorColumn, 1);
}

TEST(TextScreen, ColoursAndModeSwitch) {
    setVideoMode(VideoMode::text80x25);
    setTextColour(14, 1);
    printText("A", false);
    EXPECT_EQ(video().cell(1, 1).attribute, 0x1E);
    EXPECT_THROW(placeCursor(26, 1), PlatformFailure);
    setVideoMode(VideoMode::colour320x200);
    EXPECT_THROW(placeCursor(1, 41), PlatformFailure); // the graphics grid is 40 wide
    setVideoMode(VideoMode::text80x25);
    EXPECT_EQ(video().textAttribute, 7); // standard colours again
    EXPECT_TRUE(video().cursorVisible);
    machine().hasVga = false;
    EXPECT_FALSE(setVideoMode(VideoMode::colour320x200));
    EXPECT_EQ(video().mode, VideoMode::text80x25);
    machine().hasVga = true;
}

} // namespace
