#include "platform/machine/mouse.h"

#include <algorithm>
#include <utility>

namespace {
// Where the emulated driver's handler sits in memory, and the first bytes found there.
constexpr uint16_t handlerSegment = 0xC800;
constexpr uint16_t handlerOffset = 0x0010;
constexpr uint8_t interruptReturn = 207; // IRET
constexpr uint8_t pushInstruction = 0x55;

// A range from two registers, in either order, as the driver takes it.
void setRange(int& low, int& high, uint16_t first, uint16_t second) {
    low = int16_t(first), high = int16_t(second);
    if (low > high)
        std::swap(low, high);
}
} // namespace

void MouseDriver::configure(MouseSetup setup) {
    installedAs = setup;
}

uint8_t MouseDriver::memoryByte(uint16_t segment, uint16_t offset) const {
    uint32_t linear = uint32_t(segment) * 16 + offset;
    bool vectorSet = installedAs != MouseSetup::noVector;
    // Interrupt 33h's vector: offset at 0:00CC, segment at 0:00CE, low byte first.
    if (linear >= 0xCC && linear <= 0xCF) {
        if (!vectorSet)
            return 0;
        uint16_t word = linear < 0xCE ? handlerOffset : handlerSegment;
        return uint8_t(linear % 2 == 0 ? word & 0xFF : word >> 8);
    }
    if (vectorSet && linear == uint32_t(handlerSegment) * 16 + handlerOffset) {
        return installedAs == MouseSetup::iretVector ? interruptReturn : pushInstruction;
    }
    return 0;
}

void MouseDriver::interrupt(MouseRegisters& r) {
    if (installedAs == MouseSetup::noVector || installedAs == MouseSetup::iretVector)
        return;
    if (installedAs == MouseSetup::deadDriver) {
        if (r.ax == 0)
            r.bx = 0; // a reset that finds no mouse: AX stays 0
        return;
    }
    switch (r.ax) {
    case 0: // reset: hidden, centred, full range
        r.ax = 0xFFFF;
        r.bx = 2;
        visibility = -1;
        minX = 0, maxX = 639, minY = 0, maxY = 199;
        x = 320, y = 100;
        break;
    case 1:
        if (visibility < 0)
            ++visibility;
        break;
    case 2:
        --visibility;
        break;
    case 3:
        r.bx = uint16_t((left ? 1 : 0) | (right ? 2 : 0));
        r.cx = uint16_t(x);
        r.dx = uint16_t(y);
        break;
    case 4:
        x = int16_t(r.cx), y = int16_t(r.dx);
        clampPosition();
        break;
    case 7:
        setRange(minX, maxX, r.cx, r.dx);
        clampPosition();
        break;
    case 8:
        setRange(minY, maxY, r.cx, r.dx);
        clampPosition();
        break;
    default:
        break;
    }
}

void MouseDriver::moveTo(int newX, int newY) {
    x = newX, y = newY;
    clampPosition();
}

void MouseDriver::setButtons(bool l, bool r) {
    left = l, right = r;
}

void MouseDriver::clampPosition() {
    x = std::clamp(x, minX, maxX);
    y = std::clamp(y, minY, maxY);
}
