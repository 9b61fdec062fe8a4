/*
 * Draws the preview from the shared ViewState, one sampled picture pixel per block. Zoom and
 * layout changes redraw everything: the centre is clamped first, then drawCells recomputes the
 * bounds before sampling.
 */
#include "viewer/preview.h"

#include "platform/platform.h"
#include "state/state.h"
#include "viewer/mouse.h"

void computeViewBounds() {
    computeBounds(ViewState);
}

int16_t cellPixel(int16_t col, int16_t row) {
    PicturePoint p = cellPoint(ViewState, col, row);
    return capturedPixel(p.x, p.y);
}

void drawCells(int16_t firstCol, int16_t lastCol, int16_t firstRow, int16_t lastRow) {
    computeViewBounds();
    // In the 80 x 25 layout an even row also covers the odd row below it.
    int16_t height = ViewState.rowStep == layout80x50 ? 4 : 8;
    for (int16_t row = firstRow; row <= lastRow; row = int16_t(row + ViewState.rowStep)) {
        for (int16_t col = firstCol; col <= lastCol; ++col) {
            // Corners are inclusive: in the 80 x 25 layout row 48 fills screen rows 192 to 199.
            fillBox(int16_t(4 * col), int16_t(4 * row), int16_t(4 * col + 3),
                    int16_t(4 * row + height - 1), cellPixel(col, row));
        }
    }
}

void clampViewCentre() {
    clampCentre(ViewState);
}

void redrawPreview() {
    clampViewCentre();
    drawCells(0, 79, 0, 49);
}

void cycleZoom() {
    ViewState.zoom = int16_t(ViewState.zoom + 1);
    // Zoom cycles through 0 to 3.
    if (ViewState.zoom == 4)
        ViewState.zoom = 0;
    // Hidden while drawing, so the driver cannot later restore old pixels over new blocks.
    hidePointer();
    redrawPreview();
    showPointer();
}

void toggleRowStep() {
    ViewState.rowStep = ViewState.rowStep == layout80x50 ? layout80x25 : layout80x50;
    hidePointer();
    redrawPreview();
    showPointer();
}
