#include "library/placement.h"

#include "readgif/draw.h"

#include <algorithm>
#include <cstring>
#include <vector>

void placePicture(uint8_t* screen, int pixelBytes, int drawnWidth, int drawnHeight, int sourceWidth,
                  int sourceHeight, int aspectByte, const Placement& placement,
                  const uint8_t* background) {
    constexpr int screenWidth = readgif::screenWidth, screenHeight = readgif::screenHeight;
    int width = std::clamp(drawnWidth, 1, screenWidth);
    int height = std::clamp(drawnHeight, 1, screenHeight);
    int placedWidth = width, placedHeight = height;
    if (placement.fit) {
        // The size the decoder brings a picture down to, which a picture brought down has.
        int fittedWidth = 0, fittedHeight = 0;
        readgif::fitScreen(std::max(sourceWidth, 1), std::max(sourceHeight, 1), aspectByte,
                           fittedWidth, fittedHeight);
        // Only ever larger: a picture the fitted proportions would cut in one direction stays.
        if (fittedWidth >= width && fittedHeight >= height)
            placedWidth = fittedWidth, placedHeight = fittedHeight;
    }
    int left = placement.middle ? (screenWidth - placedWidth) / 2 : 0;
    if (placedWidth == width && placedHeight == height && left == 0)
        return;
    size_t bytes = size_t(pixelBytes);
    std::vector<uint8_t> picture(size_t(width) * size_t(height) * bytes);
    for (int y = 0; y < height; ++y)
        std::memcpy(&picture[size_t(y) * width * bytes], &screen[size_t(y) * screenWidth * bytes],
                    size_t(width) * bytes);
    for (size_t p = 0; p < size_t(screenWidth) * screenHeight; ++p)
        std::memcpy(&screen[p * bytes], background, bytes);
    // Each pixel of the placed picture shows the picture's pixel under its centre.
    for (int y = 0; y < placedHeight; ++y) {
        int fromY = int((2 * int64_t(y) + 1) * height / (2 * int64_t(placedHeight)));
        for (int x = 0; x < placedWidth; ++x) {
            int fromX = int((2 * int64_t(x) + 1) * width / (2 * int64_t(placedWidth)));
            std::memcpy(&screen[(size_t(y) * screenWidth + size_t(left + x)) * bytes],
                        &picture[(size_t(fromY) * width + size_t(fromX)) * bytes], bytes);
        }
    }
}
