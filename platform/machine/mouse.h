// The INT 33h mouse driver and the interrupt-vector table that tells whether one is installed.
#pragma once

#include "platform/platform.h"

#include <cstdint>

enum class MouseSetup : int16_t {
    installed,  // a working driver with two buttons
    noVector,   // interrupt vector 33h is 0:0
    iretVector, // the vector points at a bare interrupt return (byte 207)
    deadDriver, // a handler is there, but its reset answers 0
};

class MouseDriver {
  public:
    void configure(MouseSetup setup);
    MouseSetup setup() const { return installedAs; }
    uint8_t memoryByte(uint16_t segment, uint16_t offset) const;
    void interrupt(MouseRegisters& registers);

    // The host's view: where the mouse is and which buttons are down.
    void moveTo(int x, int y);
    void setButtons(bool left, bool right);
    bool pointerVisible() const { return visibility == 0 && installedAs == MouseSetup::installed; }

    int x = 320, y = 100;
    int minX = 0, maxX = 639, minY = 0, maxY = 199;
    int visibility = -1; // 0 shown, below 0 hidden
    bool left = false, right = false;

  private:
    void clampPosition();
    MouseSetup installedAs = MouseSetup::installed;
};
