#include "viewer/mouse.h"

#include "state/state.h"

namespace {

// The first byte of a handler that does nothing: an interrupt return.
constexpr uint8_t interruptReturn = 207;

// Interrupt 33h's entry in the vector table at 0:0000: offset in bytes CC-CD, segment in CE-CF.
bool driverInstalled() {
    uint16_t offset = uint16_t(readVectorByte(0, 0xCC) + 256 * readVectorByte(0, 0xCD));
    uint16_t segment = uint16_t(readVectorByte(0, 0xCE) + 256 * readVectorByte(0, 0xCF));
    if (segment == 0 && offset == 0)
        return false;
    return readVectorByte(segment, offset) != interruptReturn;
}

// A service that passes nothing but its number and uses nothing of the answer.
void simpleCall(uint16_t service, uint16_t cx = 0, uint16_t dx = 0) {
    if (mousePresent == noMouse)
        return;
    uint16_t ax = service, bx = 0;
    mouseCall(ax, bx, cx, dx);
}

} // namespace

void mouseCall(uint16_t& ax, uint16_t& bx, uint16_t& cx, uint16_t& dx) {
    bool probing = !mouseProbed;
    if (probing && !driverInstalled()) {
        mousePresent = noMouse;
        mouseProbed = true;
        return;
    }
    if (!probing && mousePresent == noMouse)
        return;
    MouseRegisters registers{ax, bx, cx, dx};
    mouseInterrupt(registers);
    ax = registers.ax, bx = registers.bx, cx = registers.cx, dx = registers.dx;
    if (probing) {
        mousePresent = ax != 0 ? mouseFound : noMouse;
        mouseProbed = true;
    }
}

// The one operation that runs without a driver known: it makes the check.
void resetMouse() {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
    mouseCall(ax, bx, cx, dx);
}

void showPointer() {
    simpleCall(1);
}

void hidePointer() {
    simpleCall(2);
}

PointerReading readPointer() {
    PointerReading reading;
    if (mousePresent == noMouse)
        return reading;
    uint16_t ax = 3, bx = 0, cx = 0, dx = 0;
    mouseCall(ax, bx, cx, dx);
    reading.x = int16_t(cx);
    reading.y = int16_t(dx);
    reading.leftDown = (bx & 1) != 0;
    reading.rightDown = (bx & 2) != 0;
    return reading;
}

void placePointer(int16_t x, int16_t y) {
    simpleCall(4, uint16_t(x), uint16_t(y));
}

void limitPointerX(int16_t min, int16_t max) {
    simpleCall(7, uint16_t(min), uint16_t(max));
}

void limitPointerY(int16_t min, int16_t max) {
    simpleCall(8, uint16_t(min), uint16_t(max));
}
