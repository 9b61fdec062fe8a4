#include "library/view.h"

void computeBounds(PreviewWindow& v) {
    v.left = int16_t(v.centreX - 40 * v.zoom - 39);
    v.right = int16_t(v.centreX + 40 * v.zoom + 40);
    v.top = int16_t(v.centreY - 25 * v.zoom - 24);
    v.bottom = int16_t(v.centreY + 25 * v.zoom + 25);
}

// The window is never larger than the picture, so at most one side of each pair is out.
void clampCentre(PreviewWindow& v) {
    computeBounds(v);
    if (v.left < 0)
        v.centreX = int16_t(40 * v.zoom + 39);
    if (v.right > 319)
        v.centreX = int16_t(279 - 40 * v.zoom);
    if (v.top < 0)
        v.centreY = int16_t(25 * v.zoom + 24);
    if (v.bottom > 199)
        v.centreY = int16_t(174 - 25 * v.zoom);
}
