// The block preview's window, its clamp to the picture, and the cells it draws.
#include "tests/viewer/viewer_fixture.h"

#include "viewer/mouse.h"
#include "viewer/preview.h"

namespace {

using BlockPreview = Viewer;

// The window is 80 x 50 cells of zoom + 1 pixels a side and reaches one pixel further right and
// down of its centre than left and up. At zoom 0 it spans centreX - 39 to centreX + 40, so centreX
// is held to 39..279; at zoom 3 it covers the whole picture and (159, 99) is the one centre left.
// The cases take centres on a limit, just past it and far outside.
TEST_F(BlockPreview, TheRedrawClampsTheCentreOnlyAsFarAsNeeded) {
    struct Case {
        int16_t zoom, centreX, centreY;
        int16_t clampedX, clampedY;
    };
    const Case cases[] = {
        {0, 0, 0, 39, 24},       {0, 319, 199, 279, 174}, {0, 39, 174, 39, 174},
        {0, 38, 175, 39, 174},   {0, 150, 90, 150, 90},   {1, 100, 60, 100, 60},
        {1, 0, 199, 79, 149},    {1, 240, 48, 239, 49},   {2, 100, 60, 119, 74},
        {2, 200, 125, 199, 124}, {2, 150, 100, 150, 100}, {3, 0, 0, 159, 99},
        {3, 319, 199, 159, 99},  {3, 159, 99, 159, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "zoom " << c.zoom << " centre (" << c.centreX << ", " << c.centreY << ")");
        setWindow(c.zoom, 1, c.centreX, c.centreY);
        redrawPreview();
        EXPECT_EQ(ViewState.centreX, c.clampedX);
        EXPECT_EQ(ViewState.centreY, c.clampedY);
        EXPECT_GE(ViewState.left, 0);
        EXPECT_LE(ViewState.right, 319);
        EXPECT_GE(ViewState.top, 0);
        EXPECT_LE(ViewState.bottom, 199);
        // The expected frame uses the table's centre and not ViewState, so it does not depend on
        // the clamp under test.
        EXPECT_TRUE(sameFrame(frame(), expectedPreview(c.zoom, 1, c.clampedX, c.clampedY)));
    }
}

TEST_F(BlockPreview, EachZoomAndLayoutShowsItsSamplesAtThePicturesCorners) {
    const int16_t corners[][2] = {{0, 0}, {319, 0}, {0, 199}, {319, 199}, {160, 100}};
    for (int16_t rowStep : {1, 2}) {
        for (int16_t zoom = 0; zoom <= 3; ++zoom) {
            for (const auto& corner : corners) {
                SCOPED_TRACE(::testing::Message()
                             << "rowStep " << rowStep << " zoom " << zoom << " centre ("
                             << corner[0] << ", " << corner[1] << ")");
                setWindow(zoom, rowStep, corner[0], corner[1]);
                redrawPreview();
                // Here the centre is read back after the clamp, so this comparison is about the
                // sampled cells in all 40 combinations and not about where the clamp put them.
                EXPECT_TRUE(sameFrame(
                    frame(), expectedPreview(zoom, rowStep, ViewState.centreX, ViewState.centreY)));
            }
        }
    }
}

TEST_F(BlockPreview, CellsSampleTheTopLeftPixelOfTheirGroup) {
    // At zoom 3 any centre gives the whole picture, with 4 x 4 pixels to a cell, so cell (1, 2)
    // starts at pixel (4, 8) and the last cell at (316, 196).
    setWindow(3, 1, 12, 190);
    redrawPreview();
    EXPECT_EQ(cellPixel(0, 0), patternIndex(0, 0));
    EXPECT_EQ(cellPixel(1, 2), patternIndex(4, 8));
    EXPECT_EQ(cellPixel(79, 49), patternIndex(316, 196));

    setWindow(0, 1, 0, 0);
    redrawPreview();
    EXPECT_EQ(cellPixel(0, 0), patternIndex(0, 0));
    // Clamped to centre (279, 174), the window starts at (240, 150), and its last cell is the
    // picture's last pixel, (319, 199).
    setWindow(0, 1, 319, 199);
    redrawPreview();
    EXPECT_EQ(cellPixel(79, 49), patternIndex(319, 199));

    setWindow(1, 1, 100, 60);
    redrawPreview();
    EXPECT_EQ(ViewState.left, 21);
    EXPECT_EQ(ViewState.right, 180);
    EXPECT_EQ(ViewState.top, 11);
    EXPECT_EQ(ViewState.bottom, 110);
    // At zoom 1 a cell steps 2 pixels, so column 3 lies 6 right of left and row 5 lies 10 below
    // top.
    EXPECT_EQ(cellPixel(3, 5), patternIndex(21 + 6, 11 + 10));
}

TEST_F(BlockPreview, TheShortLayoutDrawsTwentyFiveRowsEightPixelsHigh) {
    setWindow(0, 2, 160, 100);
    int64_t before = pc().video.pixelsWritten;
    redrawPreview();
    // Each cell is 4 x 8 = 32 pixels, which makes 64000 in all: every screen pixel is written
    // exactly once.
    EXPECT_EQ(pc().video.pixelsWritten - before, 80 * 25 * 32);
    Frame f = frame();
    // Row 48 covers screen rows 192..199 with the sample of picture row top + 48.
    int top = ViewState.top;
    for (int sy = 192; sy <= 199; ++sy)
        EXPECT_EQ(f[sy * 320 + 5], patternIndex(ViewState.left + 1, top + 48)) << sy;
}

TEST_F(BlockPreview, ChangingTheLayoutKeepsTheWindowAndItsColumns) {
    setWindow(1, 1, 100, 60);
    redrawPreview();
    PreviewWindow tall = ViewState;
    std::vector<int16_t> evenRows;
    // Only even rows are collected, since the 25-row layout shows no others; these must look the
    // same before and after the switch.
    for (int16_t row = 0; row <= 48; row += 2) {
        for (int16_t col = 0; col <= 79; ++col)
            evenRows.push_back(cellPixel(col, row));
    }
    toggleRowStep();
    EXPECT_EQ(ViewState.rowStep, 2);
    EXPECT_EQ(ViewState.left, tall.left);
    EXPECT_EQ(ViewState.right, tall.right);
    EXPECT_EQ(ViewState.top, tall.top);
    EXPECT_EQ(ViewState.bottom, tall.bottom);
    size_t at = 0;
    for (int16_t row = 0; row <= 48; row += 2) {
        for (int16_t col = 0; col <= 79; ++col)
            ASSERT_EQ(cellPixel(col, row), evenRows[at++]) << col << ", " << row;
    }
    EXPECT_TRUE(sameFrame(frame(), expectedPreview(1, 2, 100, 60)));
    toggleRowStep();
    EXPECT_EQ(ViewState.rowStep, 1);
    EXPECT_TRUE(sameFrame(frame(), expectedPreview(1, 1, 100, 60)));
}

// The clamp writes the new centre back to ViewState. (100, 60) becomes (119, 74) at zoom 2 and
// (159, 99) at zoom 3, and it stays there at zooms 0 and 1, although (100, 60) would fit again.
TEST_F(BlockPreview, ZoomCyclesAndAClampIsNotUndone) {
    setWindow(1, 1, 100, 60);
    const int16_t expected[][3] = {{2, 119, 74}, {3, 159, 99}, {0, 159, 99}, {1, 159, 99}};
    for (const auto& e : expected) {
        cycleZoom();
        EXPECT_EQ(ViewState.zoom, e[0]);
        EXPECT_EQ(ViewState.centreX, e[1]);
        EXPECT_EQ(ViewState.centreY, e[2]);
        EXPECT_TRUE(sameFrame(frame(), expectedPreview(e[0], 1, e[1], e[2])));
    }
}

TEST_F(BlockPreview, ThePointerIsHiddenForTheRedrawsOfZoomAndLayout) {
    prepare(MouseSetup::installed);
    probeMouse();
    // The pointer must be showing beforehand, or the check that it is visible after each change
    // would say nothing about hide and show being paired.
    showPointer();
    setWindow(0, 1, 160, 100);
    int64_t interrupts = pc().counters.mouseInterrupts;
    redrawPreview(); // its callers hide the pointer
    EXPECT_EQ(pc().counters.mouseInterrupts, interrupts);
    for (auto change : {cycleZoom, toggleRowStep}) {
        // Read anew for each change, so the 2 expected below belongs to one call alone.
        interrupts = pc().counters.mouseInterrupts;
        change();
        // One hide and one show, in that order: a show first would leave the pointer hidden.
        EXPECT_EQ(pc().counters.mouseInterrupts, interrupts + 2);
        EXPECT_TRUE(pc().mouse.pointerVisible());
    }
}

} // namespace
