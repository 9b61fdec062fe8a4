// The mouse wrapper: one probe of the vector table, and no interrupt without a driver.
#include "tests/viewer/viewer_fixture.h"

#include "viewer/mouse.h"

namespace {

class MouseWrapper : public Viewer {};

// Every operation once, as the viewer uses them.
void everyOperation() {
    showPointer();
    hidePointer();
    readPointer();
    placePointer(100, 50);
    limitPointerX(1, 638);
    limitPointerY(1, 198);
    resetMouse();
}

TEST_F(MouseWrapper, TheProbeDecidesOnceForEachKindOfDriver) {
    // Each case stops the probe at a different point, and the counters show how far it got.
    struct Case {
        const char* name;
        MouseSetup setup;
        int16_t present;
        int64_t vectorReads;     // 4 for the vector, one more for the handler byte
        int64_t probeInterrupts; // the reset that makes the probe
    };
    // A zero vector ends the probe after its four reads, without looking at a handler. A handler
    // that only returns costs the fifth read but no interrupt. Only the last of the three failures
    // gets as far as a reset, whose answer of 0 means no mouse.
    const Case cases[] = {
        {"installed", MouseSetup::installed, -1, 5, 1},
        {"vector 0:0", MouseSetup::noVector, 0, 4, 0},
        {"bare interrupt return", MouseSetup::iretVector, 0, 5, 0},
        {"reset answers 0", MouseSetup::deadDriver, 0, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(c.setup);
        resetMouse();
        EXPECT_TRUE(mouseProbed);
        EXPECT_EQ(mousePresent, c.present);
        EXPECT_EQ(pc().counters.vectorReads, c.vectorReads);
        EXPECT_EQ(pc().counters.mouseInterrupts, c.probeInterrupts);
        // Two rounds, each ending in another reset, so a reset that probed again would show up in
        // the vector reads.
        everyOperation();
        everyOperation();
        EXPECT_EQ(pc().counters.vectorReads, c.vectorReads) << "the vector is read only once";
        EXPECT_EQ(mousePresent, c.present) << "the first answer lasts";
        // Two rounds of seven operations, one interrupt each, make 14 with a driver; without one,
        // none may be raised.
        int64_t later = c.present != 0 ? 14 : 0;
        EXPECT_EQ(pc().counters.mouseInterrupts, c.probeInterrupts + later);
    }
}

// An installed driver is there to be called, so the zero counters show that the wrapper itself
// holds back until a reset has probed. Reading must still return a value, with both buttons up.
TEST_F(MouseWrapper, NothingTouchesTheMouseBeforeTheFirstReset) {
    prepare(MouseSetup::installed);
    showPointer();
    hidePointer();
    placePointer(10, 10);
    limitPointerX(1, 638);
    PointerReading r = readPointer();
    EXPECT_FALSE(mouseProbed);
    EXPECT_EQ(pc().counters.vectorReads, 0);
    EXPECT_EQ(pc().counters.mouseInterrupts, 0);
    EXPECT_FALSE(r.leftDown || r.rightDown);
    resetMouse();
    EXPECT_EQ(mousePresent, -1);
}

TEST_F(MouseWrapper, RegistersComeBackOnlyFromARaisedInterrupt) {
    for (MouseSetup setup : {MouseSetup::noVector, MouseSetup::iretVector}) {
        prepare(setup);
        // Four different values, none of them 0, so a cleared, swapped or overwritten register is
        // noticed.
        uint16_t ax = 3, bx = 7, cx = 8, dx = 9;
        // The first call makes the probe on its own, without resetMouse(); both the probing call
        // and the later one must leave the caller's registers alone.
        mouseCall(ax, bx, cx, dx); // the probe
        mouseCall(ax, bx, cx, dx); // and a call after it
        EXPECT_EQ(ax, 3);
        EXPECT_EQ(bx, 7);
        EXPECT_EQ(cx, 8);
        EXPECT_EQ(dx, 9);
    }
    prepare(MouseSetup::installed);
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
    mouseCall(ax, bx, cx, dx);
    // The same answer read as a signed 16-bit number is the -1 that mousePresent holds.
    EXPECT_EQ(ax, 0xFFFF);
    EXPECT_EQ(bx, 2); // the driver's answer: two buttons
}

TEST_F(MouseWrapper, ReadingGivesPositionAndButtons) {
    prepare(MouseSetup::installed);
    resetMouse();
    struct Case {
        bool left, right;
    };
    // All four combinations, so swapped or merged buttons can't pass.
    for (Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        pc().mouse.moveTo(517, 33);
        pc().mouse.setButtons(c.left, c.right);
        PointerReading r = readPointer();
        EXPECT_EQ(r.x, 517);
        EXPECT_EQ(r.y, 33);
        EXPECT_EQ(r.leftDown, c.left);
        EXPECT_EQ(r.rightDown, c.right);
    }
}

TEST_F(MouseWrapper, PlacingAndLimitsReachTheDriver) {
    prepare(MouseSetup::installed);
    resetMouse();
    limitPointerX(1, 638);
    limitPointerY(1, 198);
    // Out of range on both axes: 700 stops at the upper limit 638, and -5 at the lower limit 1.
    placePointer(700, -5);
    EXPECT_EQ(pc().mouse.x, 638);
    EXPECT_EQ(pc().mouse.y, 1);
    placePointer(200, 77);
    showPointer();
    EXPECT_TRUE(pc().mouse.pointerVisible());
    hidePointer();
    EXPECT_FALSE(pc().mouse.pointerVisible());
    // A later reset (the next picture) reaches the driver again, which forgets its ranges.
    resetMouse();
    // The pointer is back in the middle, and the right limit is 639 again instead of the 638 set
    // above.
    EXPECT_EQ(pc().mouse.x, 320);
    EXPECT_EQ(pc().mouse.maxX, 639);
}

} // namespace
