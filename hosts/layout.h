// Where the display sits in the window. A VGA monitor showed every mode on a 4:3 screen, so
// the 640 x 400 display is shown at 4:3: at a whole multiple of 640 x 480 when the window has
// room for one (every display column then has the same width, and the rows repeat in a fixed
// pattern), else as large as fits; centred, on black.
#pragma once

inline constexpr int baseWidth = 640; // the 4:3 size at scale 1
inline constexpr int baseHeight = 480;

struct PictureRect {
    int x = 0, y = 0, w = 0, h = 0;
};

PictureRect pictureRect(int windowWidth, int windowHeight);

// The scale of the first window: the largest whole multiple of 640 x 480 that fits the
// screen's usable area with room for a title bar; at least 1.
int defaultScale(int usableWidth, int usableHeight);

// Nearest-neighbour scaling of `sourceSize` pixels to `destSize`: the source pixel shown at
// each destination pixel (sampled at its centre), and the first destination pixel that shows
// `source` or a later one (destSize when none does).
constexpr int sourceAt(int dest, int destSize, int sourceSize) {
    return int((2 * long(dest) + 1) * sourceSize / (2 * long(destSize)));
}
constexpr int firstDestOf(int source, int destSize, int sourceSize) {
    long n = 2 * long(source) * destSize - sourceSize;
    long d = n <= 0 ? 0 : (n + 2 * long(sourceSize) - 1) / (2 * long(sourceSize));
    return d > destSize ? destSize : int(d);
}

// The mouse driver's position (x 0..639, y 0..199) for a point of the window, and the window
// point that shows a driver position; points outside the picture count as its nearest edge.
struct DriverPoint {
    int x = 0, y = 0;
};
DriverPoint driverPointAt(const PictureRect& picture, int windowX, int windowY);
DriverPoint windowPointOf(const PictureRect& picture, int driverX, int driverY);
