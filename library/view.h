// The view of the captured picture that the preview draws and a save writes: which picture
// pixel each of the 80 x 50 cells shows, from the view's zoom and centre.
#pragma once

#include "library/values.h"

#include <cstdint>

// left, right, top and bottom of the window from its zoom and centre.
void computeBounds(PreviewWindow& view);

// Moves the centre so that the window lies inside the picture, as every redraw of the preview
// does. The bounds are those of the centre before the move: computeBounds follows.
void clampCentre(PreviewWindow& view);

struct PicturePoint {
    int16_t x, y;
};

// Where the picture pixel that cell (col, row) shows lies, under the view's bounds: the top-left
// pixel of the cell's (zoom+1) x (zoom+1) group; nothing is averaged.
inline PicturePoint cellPoint(const PreviewWindow& view, int16_t col, int16_t row) {
    int16_t step = int16_t(view.zoom + 1);
    return {int16_t(step * col + view.left), int16_t(step * row + view.top)};
}
