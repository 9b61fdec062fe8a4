// The mouse, through one wrapper around the driver's interrupt 33h. The first call finds out
// whether a driver is installed; without one every operation does nothing.
#pragma once

#include "platform/platform.h"

#include <cstdint>

// Raises interrupt 33h with the four values (and gives back what the driver leaves in them)
// when a driver is installed; probes for one on the first call of the run.
void mouseCall(uint16_t& ax, uint16_t& bx, uint16_t& cx, uint16_t& dx);

struct PointerReading {
    int16_t x = 0; // mouse units, two per pixel
    int16_t y = 0;
    bool leftDown = false;
    bool rightDown = false;
};

void resetMouse();
void showPointer();
void hidePointer();
PointerReading readPointer();
void placePointer(int16_t x, int16_t y);
void limitPointerX(int16_t min, int16_t max);
void limitPointerY(int16_t min, int16_t max);
