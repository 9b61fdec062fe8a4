/*
 * Places the 4:3 picture in the window and converts points between the window and the mouse
 * driver's coordinates. Both conversions take the rectangle from pictureRect and use the same
 * scaling functions as the drawing, so the pointer agrees with the pixels shown.
 */
#include "hosts/layout.h"

#include "platform/machine/render.h"

#include <algorithm>

PictureRect pictureRect(int windowWidth, int windowHeight) {
    PictureRect r;
    // Integer division gives whole scales: a 1300 x 1000 window gets 2, so 1280 x 960 at (10, 20).
    // A 600 x 500 window gets 0 and is filled by width instead: 600 x 450 at (0, 25).
    int scale = std::min(windowWidth / baseWidth, windowHeight / baseHeight);
    if (scale >= 1) {
        r.w = baseWidth * scale;
        r.h = baseHeight * scale;
    } else if (windowWidth * 3 <= windowHeight * 4) {
        r.w = windowWidth;
        r.h = windowWidth * 3 / 4;
    } else {
        r.h = windowHeight;
        r.w = windowHeight * 4 / 3;
    }
    // A side of 0 would break the clamps to w - 1 and h - 1 and the divisions by the picture's
    // size.
    r.w = std::max(r.w, 1);
    r.h = std::max(r.h, 1);
    r.x = (windowWidth - r.w) / 2;
    r.y = (windowHeight - r.h) / 2;
    return r;
}

int defaultScale(int usableWidth, int usableHeight) {
    constexpr int titleBar = 64;
    // For a usable area of 1920 x 1080, the width allows 3 but (1080 - 64) / 480 allows 2, so the
    // scale is 2.
    return std::max(1, std::min(usableWidth / baseWidth, (usableHeight - titleBar) / baseHeight));
}

DriverPoint driverPointAt(const PictureRect& picture, int windowX, int windowY) {
    int dx = std::clamp(windowX - picture.x, 0, picture.w - 1);
    int dy = std::clamp(windowY - picture.y, 0, picture.h - 1);
    // Two display rows make one driver row. With the picture 1280 x 960 at (10, 20), window point
    // (650, 500) gives display pixel (320, 200) and driver position (320, 100).
    return {sourceAt(dx, picture.w, displayWidth), sourceAt(dy, picture.h, displayHeight) / 2};
}

DriverPoint windowPointOf(const PictureRect& picture, int driverX, int driverY) {
    int x = std::clamp(driverX, 0, displayWidth - 1);
    int y = std::clamp(driverY, 0, displayHeight / 2 - 1);
    // In a small picture firstDestOf can return the full width, one past the last column, when no
    // column shows x or a later one.
    int dx = std::min(firstDestOf(x, picture.w, displayWidth), picture.w - 1);
    int dy = std::min(firstDestOf(2 * y, picture.h, displayHeight), picture.h - 1);
    return {picture.x + dx, picture.y + dy};
}
