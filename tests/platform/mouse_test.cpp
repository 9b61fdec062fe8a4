#include "platform/machine/machine.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

namespace {

uint16_t vectorWord(uint16_t offset) {
    return uint16_t(readVectorByte(0, offset) | readVectorByte(0, uint16_t(offset + 1)) << 8);
}

// The first byte of interrupt 33h's handler, as a program finds it through the vector table.
int handlerByte() {
    uint16_t off = vectorWord(0xCC), seg = vectorWord(0xCE);
    if (seg == 0 && off == 0)
        return -1;
    return readVectorByte(seg, off);
}

TEST(MouseVector, TheFourSetups) {
    MouseDriver& mouse = machine().mouse;
    mouse.configure(MouseSetup::noVector);
    EXPECT_EQ(handlerByte(), -1);
    mouse.configure(MouseSetup::iretVector);
    EXPECT_EQ(handlerByte(), 207);
    for (MouseSetup s : {MouseSetup::installed, MouseSetup::deadDriver}) {
        mouse.configure(s);
        int b = handlerByte();
        EXPECT_GE(b, 0);
        EXPECT_NE(b, 207);
    }
    MouseRegisters r{0, 0, 0, 0};
    mouse.configure(MouseSetup::deadDriver);
    mouseInterrupt(r);
    EXPECT_EQ(r.ax, 0);
    mouse.configure(MouseSetup::installed);
}

TEST(MouseDriverServices, ResetShowHideReadPlaceAndLimits) {
    MouseDriver& mouse = machine().mouse;
    mouse.configure(MouseSetup::installed);
    auto call = [](uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
        MouseRegisters r{ax, bx, cx, dx};
        mouseInterrupt(r);
        return r;
    };
    mouse.moveTo(5, 5);
    MouseRegisters reset = call(0);
    EXPECT_EQ(reset.ax, 0xFFFF);
    EXPECT_EQ(reset.bx, 2);
    EXPECT_FALSE(mouse.pointerVisible()); // a reset hides the pointer
    MouseRegisters where = call(3);
    EXPECT_EQ(where.cx, 320); // and centres it
    EXPECT_EQ(where.dx, 100);

    call(1);
    EXPECT_TRUE(mouse.pointerVisible());
    call(1); // showing twice does not need two hides
    call(2);
    EXPECT_FALSE(mouse.pointerVisible());
    call(2);
    call(1);
    EXPECT_FALSE(mouse.pointerVisible()); // the counter: two hides want two shows
    call(1);
    EXPECT_TRUE(mouse.pointerVisible());

    call(7, 0, 1, 638);
    call(8, 0, 1, 198);
    call(4, 0, 700, 250);
    where = call(3);
    EXPECT_EQ(where.cx, 638);
    EXPECT_EQ(where.dx, 198);
    mouse.moveTo(0, 0); // the host's moves are held to the limits too
    mouse.setButtons(true, true);
    where = call(3);
    EXPECT_EQ(where.cx, 1);
    EXPECT_EQ(where.dx, 1);
    EXPECT_EQ(where.bx, 3);
    mouse.setButtons(false, true);
    EXPECT_EQ(call(3).bx, 2);
    call(7, 0, 600, 100); // limits given the wrong way round are taken in order
    EXPECT_EQ(mouse.minX, 100);
    EXPECT_EQ(mouse.maxX, 600);
    call(0);
    EXPECT_EQ(mouse.maxX, 639); // a reset restores the full range
    mouse.setButtons(false, false);
}

} // namespace
