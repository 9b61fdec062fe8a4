// What the headless host writes of the screen: raw dumps, plain text, PNG pictures, counters.
#pragma once

#include "platform/machine/machine.h"

#include <string>

// One byte of mode (0x03, 0x06, 0x13), then for 0x13 the 64,000 indices and the 768 bytes of
// the colour registers (R, G, B each); for 0x03 the 80 x 25 (character, attribute) pairs and
// the cursor's row and column (1-based); for 0x06 the 640 x 200 pixels, 8 to a byte, leftmost
// in bit 7.
void writeDump(const std::string& path, const Machine& machine);
// Text mode: the 25 rows of 80 characters as lines. In a graphics mode the file says so.
void writeScreen(const std::string& path, const Machine& machine);
// The screen as a person sees it, 640 x 400.
void writeShot(const std::string& path, const Machine& machine);
// Counters for the tests: key polls, mouse interrupts, vector reads, the stack's spread.
void writeReport(const std::string& path, const Machine& machine);
