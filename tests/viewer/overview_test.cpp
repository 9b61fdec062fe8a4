// The overview: the whole picture with the program's pointer box or the driver's pointer.
#include "tests/viewer/viewer_fixture.h"

#include "viewer/mouse.h"
#include "viewer/navigation.h"
#include "viewer/overview.h"

namespace {

const KeyPress escape = characterKey(keys::escape);

// The tests here script a run before it starts: add queues key presses, mouse states and look
// callbacks, and runStages then plays them from the given stage. Expectations inside a look
// therefore check the state between two keys, while those after runStages check what is left when
// the overview has ended. Starting at startOverview puts the pointer at the middle; starting at
// runOverview takes PointerPos as the test set it.
class Overview : public Viewer {
  protected:
    static Frame pictureWithBox(int cx, int cy) {
        // The leading :: is needed, because this two-argument member hides the four-argument
        // function of the same name.
        return ::pictureWithBox(cx, cy, uint8_t(brightestIndex), uint8_t(darkestIndex));
    }
    // Reads the colour register and not the screen, so a palette change shows here while every
    // pixel keeps its index.
    static Colour registerColour(int index) {
        const auto& c = machine().video.dac[index];
        return {c[0], c[1], c[2]};
    }
};

TEST_F(Overview, TheFirstBoxIsCentredOnTheScreen) {
    // A stale position must not survive startOverview. Pointer x counts in 640 steps across the
    // 320 pixels, so the expected x of 320 is pixel 160, while y is the pixel row itself.
    PointerPos = {17, 33}; // left by an earlier picture
    add(look([] {
        EXPECT_EQ(PointerPos.x, 320);
        EXPECT_EQ(PointerPos.y, 100);
        EXPECT_EQ(PaletteMode, 1);
        EXPECT_TRUE(sameFrame(frame(), pictureWithBox(160, 100)));
        const Video& v = machine().video;
        // The outlines (155, 95)-(165, 105), (156, 96)-(164, 104), (157, 97)-(163, 103).
        EXPECT_EQ(v.pixel(155, 95), brightestIndex);
        EXPECT_EQ(v.pixel(165, 105), brightestIndex);
        EXPECT_EQ(v.pixel(156, 96), darkestIndex);
        EXPECT_EQ(v.pixel(164, 104), darkestIndex);
        EXPECT_EQ(v.pixel(157, 97), brightestIndex);
        EXPECT_EQ(v.pixel(163, 103), brightestIndex);
        EXPECT_EQ(v.pixel(158, 98), patternIndex(158, 98)); // the 5 x 5 inside shows the picture
        EXPECT_EQ(v.pixel(154, 100), patternIndex(154, 100));
    }));
    add(press(escape));
    EXPECT_TRUE(runStages(Stage{startOverview})) << lastFailure;
    EXPECT_EQ(pc().video.mode, VideoMode::text80x25);
    EXPECT_EQ(pc().counters.mouseInterrupts, 0);
}

TEST_F(Overview, ArrowsMoveTheBoxOnePixelUntilItWouldLeaveTheScreen) {
    struct Case {
        const char* name;
        int16_t x, y;
        uint8_t key;
        int16_t newX, newY; // equal to x, y: refused
    };
    const Case cases[] = {
        {"Right at 628", 628, 100, keys::right, 628, 100},
        {"Left at 10", 10, 100, keys::left, 10, 100},
        {"Up at 5", 320, 5, keys::up, 320, 5},
        {"Down at 194", 320, 194, keys::down, 320, 194},
        {"Right at 626", 626, 100, keys::right, 628, 100},
        {"Left at 12", 12, 100, keys::left, 10, 100},
        {"Up at 6", 320, 6, keys::up, 320, 5},
        {"Down at 193", 320, 193, keys::down, 320, 194},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(MouseSetup::noVector);
        probeMouse();
        // Kept only because the run below starts at runOverview; startOverview would overwrite it
        // with (320, 100).
        PointerPos = {c.x, c.y};
        // Shared by the two looks through their reference captures: the first stores the count
        // with the box drawn, the second takes the difference the arrow key made. It must live
        // until runStages returns, since the looks run inside it.
        int64_t pixels = 0;
        add(look([&] {
            EXPECT_TRUE(sameFrame(frame(), pictureWithBox(c.x / 2, c.y)));
            pixels = machine().video.pixelsWritten;
        }));
        add(press(extendedKey(c.key)));
        add(look([&] {
            EXPECT_EQ(PointerPos.x, c.newX);
            EXPECT_EQ(PointerPos.y, c.newY);
            EXPECT_TRUE(sameFrame(frame(), pictureWithBox(c.newX / 2, c.newY)));
            bool refused = c.newX == c.x && c.newY == c.y;
            // A move puts back the 11 x 11 pixels under the old box; a refusal draws nothing.
            EXPECT_EQ(machine().video.pixelsWritten - pixels, refused ? 0 : 121);
        }));
        add(press(escape));
        EXPECT_TRUE(runStages(Stage{runOverview})) << lastFailure;
    }
}

// F5 switches PaletteMode from 1 to 2 and back. The frame of indices must stay equal to the first
// one throughout, so the two palettes can differ only in the registers.
TEST_F(Overview, F5ChangesOnlyTheColourRegisters) {
    probeMouse();
    Frame shown;
    add(look([&] { shown = frame(); }));
    add(press(extendedKey(keys::f5)));
    add(look([&] {
        EXPECT_EQ(PaletteMode, 2);
        EXPECT_TRUE(sameFrame(frame(), shown));
        // The rings keep their indices and so show the matched colours of those indices.
        EXPECT_EQ(registerColour(brightestIndex), matchedColour(brightestIndex));
        EXPECT_EQ(registerColour(darkestIndex), matchedColour(darkestIndex));
        EXPECT_EQ(registerColour(100), matchedColour(100));
    }));
    add(press(extendedKey(keys::f5)));
    add(look([&] {
        EXPECT_EQ(PaletteMode, 1);
        EXPECT_TRUE(sameFrame(frame(), shown));
        EXPECT_EQ(registerColour(100), patternColour(100));
    }));
    add(press(escape));
    EXPECT_TRUE(runStages(Stage{startOverview})) << lastFailure;
}

// All registers are filled with a marker before the overview is entered. If the mode was 2,
// register 37 must hold the picture's colour again; for 0 and 1 the marker must still be there,
// which shows that nothing was loaded. PaletteMode ends as 1 in each case.
TEST_F(Overview, EnteringReloadsThePicturesColoursOnlyAfterTheMatchedOnes) {
    const std::array<uint8_t, 3> marker = {5, 60, 9};
    for (int16_t mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        prepare(MouseSetup::noVector);
        probeMouse();
        pc().video.dac.fill(marker);
        PaletteMode = mode;
        PointerPos = {320, 100};
        add(look([&] {
            EXPECT_EQ(PaletteMode, 1);
            if (mode == 2)
                EXPECT_EQ(registerColour(37), patternColour(37));
            else
                EXPECT_EQ(machine().video.dac[37], marker) << "the registers are not touched";
        }));
        add(press(escape));
        EXPECT_TRUE(runStages(Stage{runOverview})) << lastFailure;
    }
}

// The stages are called one by one here instead of through runStages, so that the stage each one
// returns can be checked. Right takes pointer x from 320 to 322 and Down takes y to 101, which
// makes the preview's centre (322 / 2, 101) = (161, 101).
TEST_F(Overview, F1OpensThePreviewAtThePointer) {
    probeMouse();
    PointerPos = {320, 100};
    add(press(extendedKey(keys::right)));
    add(press(extendedKey(keys::down)));
    add(press(extendedKey(keys::f1)));
    EXPECT_EQ(runOverview().run, openPreview);
    EXPECT_EQ(openPreview().run, runPreview);
    EXPECT_EQ(ViewState.centreX, 161);
    EXPECT_EQ(ViewState.centreY, 101);
    // All three keys were taken by the overview, and openPreview used no step of its own.
    EXPECT_TRUE(host.steps.empty());
}

// Runs the same fixture with a working mouse driver, which must be set up before the overview
// starts.
class OverviewWithMouse : public Overview {
  protected:
    void SetUp() override { prepare(MouseSetup::installed); }
};

TEST_F(OverviewWithMouse, TheDriversPointerTakesThePlaceOfTheBox) {
    // Starts the driver's pointer away from the middle, so that (320, 100) below can only come
    // from the overview having moved it.
    pc().mouse.moveTo(3, 3);
    add(look([] {
        const MouseDriver& mouse = machine().mouse;
        EXPECT_EQ(mousePresent, -1);
        EXPECT_TRUE(mouse.pointerVisible());
        EXPECT_EQ(mouse.minX, 1);
        EXPECT_EQ(mouse.maxX, 638);
        EXPECT_EQ(mouse.minY, 1);
        EXPECT_EQ(mouse.maxY, 198);
        EXPECT_EQ(PointerPos.x, 320);
        EXPECT_EQ(PointerPos.y, 100);
        EXPECT_TRUE(sameFrame(frame(), patternFrame())) << "no box is drawn";
    }));
    // Arrows move the driver's pointer by one pixel; the driver holds it to its ranges.
    add(press(extendedKey(keys::right)));
    add(press(extendedKey(keys::up)));
    add(look([] {
        EXPECT_EQ(PointerPos.x, 322);
        EXPECT_EQ(PointerPos.y, 99);
    }));
    // The driver's own move is read at the start of a pass; the keys come after it.
    add(mouseAt(637, 197));
    // From (637, 197), Right asks for 639 and is held to 638. The first Down reaches 198 and the
    // second asks for 199, which is held to 198.
    for (uint8_t k : {keys::right, keys::down, keys::down})
        add(press(extendedKey(k)));
    add(look([] {
        EXPECT_EQ(PointerPos.x, 638);
        EXPECT_EQ(PointerPos.y, 198);
    }));
    add(press(escape));
    EXPECT_TRUE(runStages(Stage{startOverview})) << lastFailure;
    EXPECT_FALSE(pc().mouse.pointerVisible()) << "hidden on the way out";
    EXPECT_EQ(pc().video.mode, VideoMode::text80x25);
}

TEST_F(OverviewWithMouse, TheLeftButtonOpensThePreviewAndLeavesTheWaitingKeyToIt) {
    // A key waits behind the one the overview reads while the button goes down; in the next
    // pass the overview reads only the pointer, and the preview's first pass takes F2 after
    // the held button has advanced the zoom.
    add(mouseAt(401, 60, true, false, {characterKey('a'), extendedKey(keys::f2)}));
    add(look([] {
        // The preview opens at zoom 0 and the held button advances it once, giving 1; the waiting
        // F2 then sets rowStep to 2. At zoom 1 the centre may lie within 79..239 and 49..149, so
        // (200, 60) is not clamped.
        EXPECT_EQ(ViewState.zoom, 1);
        EXPECT_EQ(ViewState.rowStep, 2);
        EXPECT_EQ(ViewState.centreX, 200); // 200.5 to the even neighbour
        EXPECT_EQ(ViewState.centreY, 60);
    }));
    // The button is released together with the Escape that leaves the preview, because a button
    // still held would act again on the next pass. The second Escape leaves the overview.
    add(mouseAt(401, 60, false, false, {escape}));
    add(press(escape));
    EXPECT_TRUE(runStages(Stage{startOverview})) << lastFailure;
}

// Counts mouse interrupts and vector reads over two whole runs. With the driver that answers 0 the
// total is still 1 at the end, so neither the drawing nor the second run issues another interrupt.
TEST_F(Overview, NoInterruptAfterTheProbeWithoutAWorkingDriver) {
    struct Case {
        const char* name;
        MouseSetup setup;
        int64_t interrupts, vectorReads;
    };
    const Case cases[] = {
        {"vector 0:0", MouseSetup::noVector, 0, 4},
        {"bare interrupt return", MouseSetup::iretVector, 0, 5},
        {"reset answers 0", MouseSetup::deadDriver, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(c.setup);
        // Overview, preview with every kind of drawing, back, and a second picture's overview.
        for (uint8_t k : {keys::right, keys::f1})
            add(press(extendedKey(k)));
        // Four scrolls, a zoom, a layout change and a palette change: the preview's actions that
        // could touch the pointer around their drawing. The first Escape after them leaves the
        // preview, the second the overview.
        for (uint8_t k :
             {keys::up, keys::down, keys::left, keys::right, keys::f1, keys::f2, keys::f5})
            add(press(extendedKey(k)));
        add(press(escape));
        add(press(escape));
        EXPECT_TRUE(runStages(Stage{startOverview})) << lastFailure;
        add(press(escape));
        EXPECT_TRUE(runStages(Stage{startOverview})) << lastFailure;
        EXPECT_EQ(mousePresent, 0);
        EXPECT_EQ(pc().counters.mouseInterrupts, c.interrupts);
        EXPECT_EQ(pc().counters.vectorReads, c.vectorReads);
    }
}

} // namespace
