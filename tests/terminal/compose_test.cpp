// The machine's display as terminal cells: where it goes, the text screen's characters and
// colours, the picture's half blocks, and the pointer.
#include "hosts/terminal/screen.h"
#include "platform/machine/render.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

TEST(TerminalLayout, TheDisplayTakesWholeMultiplesOf80By25OrScalesDown) {
    struct Case {
        VideoMode mode;
        int columns, rows;
        CellBox box;
    } cases[] = {
        {VideoMode::colour320x200, 80, 25, {0, 0, 80, 25}},
        {VideoMode::colour320x200, 100, 30, {10, 2, 80, 25}},
        {VideoMode::colour320x200, 159, 60, {39, 17, 80, 25}},
        {VideoMode::colour320x200, 170, 52, {5, 1, 160, 50}},
        {VideoMode::colour320x200, 80, 24, {0, 0, 80, 24}}, // the columns stay whole
        {VideoMode::colour320x200, 90, 22, {10, 0, 70, 22}},
        {VideoMode::colour320x200, 40, 30, {0, 8, 40, 13}},
        {VideoMode::mono640x200, 100, 30, {10, 2, 80, 25}},
        {VideoMode::text80x25, 100, 30, {10, 2, 80, 25}},
        {VideoMode::text80x25, 80, 24, {0, -1, 80, 25}}, // the first row is cut off
    };
    for (const Case& c : cases) {
        EXPECT_EQ(placeDisplay(c.mode, c.columns, c.rows), c.box)
            << int(c.mode) << " in " << c.columns << " x " << c.rows;
    }
}

uint32_t rgb8(const std::array<uint8_t, 3>& c) {
    return level8(c[0]) << 16 | level8(c[1]) << 8 | level8(c[2]);
}

TEST(TerminalCells, TheTextScreenKeepsItsCharactersColoursAndCursor) {
    auto m = std::make_unique<Machine>();
    Video& v = m->video;
    v.setMode(VideoMode::text80x25);
    v.cell(1, 1) = {219, 0x1E};   // full block, yellow on blue
    v.cell(25, 80) = {176, 0x4F}; // light shade, white on red
    v.cell(3, 5) = {'A', 0x07};
    v.cell(3, 6) = {' ', 0x70}; // a blank shows its background only
    v.moveCursor(3, 6);
    v.cursorVisible = true;
    CellScreen s;
    composeScreen(*m, 100, 30, s);
    EXPECT_EQ(s.at(2, 10), (Cell{U'\u2588', rgb8(textColours[14]), rgb8(textColours[1])}));
    EXPECT_EQ(s.at(26, 89), (Cell{U'\u2591', rgb8(textColours[15]), rgb8(textColours[4])}));
    EXPECT_EQ(s.at(4, 14), (Cell{U'A', rgb8(textColours[7]), rgb8(textColours[0])}));
    EXPECT_EQ(s.at(4, 15), (Cell{U' ', rgb8(textColours[7]), rgb8(textColours[7])}));
    EXPECT_EQ(s.at(0, 0), Cell{}); // the margin is the terminal's own
    EXPECT_TRUE(s.cursorVisible);
    EXPECT_EQ(s.cursorRow, 4);
    EXPECT_EQ(s.cursorColumn, 15);
    EXPECT_EQ(s.picture.width, 0); // no picture to scroll
    v.cursorVisible = false;
    composeScreen(*m, 100, 30, s);
    EXPECT_FALSE(s.cursorVisible);

    // 80 x 24: rows 2 to 25, and the cursor on row 1 is out of sight.
    v.cursorVisible = true;
    v.moveCursor(1, 1);
    composeScreen(*m, 80, 24, s);
    EXPECT_EQ(s.at(23, 79), (Cell{U'\u2591', rgb8(textColours[15]), rgb8(textColours[4])}));
    EXPECT_EQ(s.at(1, 4), (Cell{U'A', rgb8(textColours[7]), rgb8(textColours[0])}));
    EXPECT_FALSE(s.cursorVisible);
}

// A 320 x 200 picture of 4 x 4 blocks in random colours of the 256 registers.
std::unique_ptr<Machine> blockPicture() {
    auto m = std::make_unique<Machine>();
    m->video.setMode(VideoMode::colour320x200);
    std::mt19937 random(5);
    for (auto& entry : m->video.dac)
        entry = {uint8_t(random() % 64), uint8_t(random() % 64), uint8_t(random() % 64)};
    for (int by = 0; by < 50; ++by) {
        for (int bx = 0; bx < 80; ++bx)
            m->video.fill(4 * bx, 4 * by, 4 * bx + 3, 4 * by + 3, int(random() % 256));
    }
    return m;
}

uint32_t blockColour(const Machine& m, int bx, int by) {
    return rgb8(m.video.dac[m.video.pixel(4 * bx, 4 * by)]);
}

TEST(TerminalCells, EachBlockOfThePreviewIsExactlyOneHalfCell) {
    auto m = blockPicture();
    for (int scale : {1, 2}) {
        CellScreen s;
        composeScreen(*m, 80 * scale, 25 * scale, s);
        EXPECT_EQ(s.picture, (CellBox{0, 0, 80 * scale, 25 * scale}));
        int wrong = 0;
        for (int row = 0; row < 25 * scale; ++row) {
            for (int column = 0; column < 80 * scale; ++column) {
                const Cell& cell = s.at(row, column);
                int bx = column / scale, upperBy = 2 * row / scale, lowerBy = (2 * row + 1) / scale;
                uint32_t upper = cell.glyph == U'\u2580' ? cell.foreground : cell.background;
                wrong += upper != blockColour(*m, bx, upperBy) ||
                         cell.background != blockColour(*m, bx, lowerBy);
            }
        }
        EXPECT_EQ(wrong, 0) << "scale " << scale;
    }
}

TEST(TerminalCells, ASmallerTerminalShowsTheAverageOfWhatEachCellCovers) {
    auto m = std::make_unique<Machine>();
    m->video.setMode(VideoMode::colour320x200);
    m->video.dac[1] = {63, 63, 63};
    m->video.fill(0, 0, 159, 199, 1); // the left half white, the right half black
    CellScreen s;
    composeScreen(*m, 40, 13, s); // 40 x 13 cells: 8 pixels a column
    for (int row = 0; row < 13; ++row) {
        EXPECT_EQ(s.at(row, 0), (Cell{U' ', 0xFFFFFF, 0xFFFFFF}));
        EXPECT_EQ(s.at(row, 19), (Cell{U' ', 0xFFFFFF, 0xFFFFFF}));
        EXPECT_EQ(s.at(row, 20), (Cell{U' ', 0, 0}));
    }
    m->video.fill(156, 0, 163, 199, 1); // a column of cells half covered
    composeScreen(*m, 40, 13, s);
    EXPECT_EQ(s.at(5, 20).background, 0x808080u);
}

TEST(TerminalCells, TheDriversPointerIsAMarkOverThePicture) {
    auto m = std::make_unique<Machine>();
    m->video.setMode(VideoMode::colour320x200);
    m->mouse.moveTo(320, 100); // the tip in the lower half of cell (12, 40) at 80 x 25
    CellScreen s;
    composeScreen(*m, 80, 25, s);
    EXPECT_EQ(s.at(12, 40), (Cell{U' ', 0, 0})); // hidden: nothing
    m->mouse.visibility = 0;
    composeScreen(*m, 80, 25, s);
    EXPECT_EQ(s.at(12, 40), (Cell{U'\u2580', 0, 0xFFFFFF}));
    EXPECT_EQ(s.at(11, 40), (Cell{U' ', 0, 0}));
    EXPECT_EQ(s.at(12, 39), (Cell{U' ', 0, 0}));
    // On a bright picture the mark is black.
    m->video.dac[0] = {63, 63, 63};
    composeScreen(*m, 80, 25, s);
    EXPECT_EQ(s.at(12, 40), (Cell{U'\u2580', 0xFFFFFF, 0}));
}

} // namespace
