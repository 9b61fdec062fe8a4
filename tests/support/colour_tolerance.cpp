/*
 * Compares packed 24-bit colours and 3-byte RGB pictures with some slack. The pixel count repacks
 * three bytes at a time for the per-channel test, while the area error works straight on the bytes
 * and leaves the limit to its caller.
 */
#include "tests/support/colour_tolerance.h"

#include <algorithm>
#include <cstdlib>

bool nearColour(uint32_t a, uint32_t b, int tolerance) {
    for (int shift : {16, 8, 0}) {
        if (std::abs(int(a >> shift & 255) - int(b >> shift & 255)) > tolerance)
            return false;
    }
    return true;
}

int differingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int tolerance) {
    if (a.size() != b.size())
        return -1;
    int count = 0;
    for (size_t i = 0; i + 2 < a.size(); i += 3) {
        uint32_t p = uint32_t(a[i]) << 16 | uint32_t(a[i + 1]) << 8 | a[i + 2];
        uint32_t q = uint32_t(b[i]) << 16 | uint32_t(b[i + 1]) << 8 | b[i + 2];
        count += !nearColour(p, q, tolerance);
    }
    return count;
}

double meanAreaError(RgbView source, RgbView small) {
    double error = 0;
    for (int y = 0; y < small.height; ++y) {
        int y0 = y * source.height / small.height;
        // Source rows y0 up to but not including y1 stand for this row: from 5 rows down to 2, row
        // 0 takes 0..1 and row 1 takes 2..4. The max keeps one row when the picture was enlarged,
        // so the mean does not divide by zero.
        int y1 = std::max(y0 + 1, (y + 1) * source.height / small.height);
        for (int x = 0; x < small.width; ++x) {
            int x0 = x * source.width / small.width;
            int x1 = std::max(x0 + 1, (x + 1) * source.width / small.width);
            for (size_t k = 0; k < 3; ++k) {
                double sum = 0;
                for (int yy = y0; yy < y1; ++yy) {
                    for (int xx = x0; xx < x1; ++xx)
                        sum += source.rgb[3 * (size_t(yy) * size_t(source.width) + size_t(xx)) + k];
                }
                double mean = sum / double((x1 - x0) * (y1 - y0));
                error += std::abs(mean -
                                  small.rgb[3 * (size_t(y) * size_t(small.width) + size_t(x)) + k]);
            }
        }
    }
    return error / (3.0 * small.width * small.height);
}
