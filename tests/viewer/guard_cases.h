// The preview's scroll guards at each edge of the picture, one table for the tests that run the
// preview in process and the tests that drive the whole program: a window that needs no clamp,
// the arrow key pressed there again and again, and where the window's edge in that direction
// stands before and after each press.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

enum class Edge { top, bottom, left, right }; // pressed with Up, Down, Left, Right

struct GuardCase {
    const char* name;
    int16_t zoom, rowStep, centreX, centreY;
    Edge edge;
    int16_t before;
    std::vector<int16_t> after; // the edge after each press; the one before it: refused

    // The key's name in a script.
    const char* keyName() const;
    // The window's centre after `presses` presses (0: before any); it moves with its edge.
    std::array<int, 2> centreAfter(size_t presses) const;
};

extern const std::vector<GuardCase> guardCases;

// The case of that name (a failure when there is none).
const GuardCase& guardCase(const char* name);
