/*
 * Computes the colours and whole frames that the viewer tests hold the screen against. The frames
 * are filled from patternIndex one pixel at a time, and the matched colours are derived from
 * patternColour. Tests pass the results to sameFrame, which stops at the first pixel that differs.
 */
#include "tests/viewer/pattern.h"

Colour patternColour(int index) {
    // Index 0 is black and the darkest; 255 is white and the brightest; the rest lie between.
    if (index == 0)
        return {0, 0, 0};
    if (index == 255)
        return {63, 63, 63};
    // The remainders keep each level within 1 to 60, clear of both ends: index 77 gives {18, 60,
    // 16}.
    return {int16_t(1 + index % 60), int16_t(1 + (index * 7) % 60), int16_t(1 + (index / 5) % 60)};
}

Colour matchedColour(int index) {
    Colour c = patternColour(index);
    return {int16_t(63 - c[0]), int16_t(c[1] / 2), int16_t(c[2])};
}

Frame expectedPreview(int zoom, int rowStep, int centreX, int centreY) {
    // At zoom 1 a centre of (100, 60) gives left 21 and top 11.
    int left = centreX - 40 * zoom - 39, top = centreY - 25 * zoom - 24;
    Frame f(320 * 200);
    for (int sy = 0; sy < 200; ++sy) {
        // With rowStep 2, screen row 13 gives 13 / 8 * 2 = 2.
        int row = rowStep == 1 ? sy / 4 : sy / 8 * 2;
        for (int sx = 0; sx < 320; ++sx) {
            int col = sx / 4;
            f[sy * 320 + sx] = patternIndex(left + (zoom + 1) * col, top + (zoom + 1) * row);
        }
    }
    return f;
}

Frame patternFrame() {
    Frame f(320 * 200);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x)
            f[y * 320 + x] = patternIndex(x, y);
    }
    return f;
}

Frame pictureWithBox(int cx, int cy, uint8_t brightest, uint8_t darkest) {
    Frame f = patternFrame();
    // Nothing is clipped, so the centre must lie at least 5 pixels inside the picture.
    auto ring = [&f, cx, cy](int r, uint8_t colour) {
        for (int i = -r; i <= r; ++i) {
            f[(cy - r) * 320 + cx + i] = colour;
            f[(cy + r) * 320 + cx + i] = colour;
            f[(cy + i) * 320 + cx - r] = colour;
            f[(cy + i) * 320 + cx + r] = colour;
        }
    };
    ring(5, brightest);
    ring(4, darkest);
    ring(3, brightest);
    return f;
}

::testing::AssertionResult sameFrame(const Frame& actual, const Frame& expected) {
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << "frames of different sizes";
    for (size_t i = 0; i < actual.size(); ++i) {
        if (actual[i] != expected[i]) {
            return ::testing::AssertionFailure()
                   << "first difference at pixel (" << i % 320 << ", " << i / 320
                   << "): " << int(actual[i]) << " instead of " << int(expected[i]);
        }
    }
    return ::testing::AssertionSuccess();
}
