#include "viewer/preview.h"

#include "platform/platform.h"
#include "state/state.h"
#include "viewer/mouse.h"

void computeViewBounds() {
    PreviewWindow& v = ViewState;
    v.left = int16_t(v.centreX - 40 * v.zoom - 39);
    v.right = int16_t(v.centreX + 40 * v.zoom + 40);
    v.top = int16_t(v.centreY - 25 * v.zoom - 24);
    v.bottom = int16_t(v.centreY + 25 * v.zoom + 25);
}

// The top-left pixel of the cell's (zoom+1) x (zoom+1) group; nothing is averaged.
PicturePoint cellPoint(int16_t col, int16_t row) {
    const PreviewWindow& v = ViewState;
    int16_t step = int16_t(v.zoom + 1);
    return {int16_t(step * col + v.left), int16_t(step * row + v.top)};
}

int16_t cellPixel(int16_t col, int16_t row) {
    PicturePoint p = cellPoint(col, row);
    return capturedPixel(p.x, p.y);
}

void drawCells(int16_t firstCol, int16_t lastCol, int16_t firstRow, int16_t lastRow) {
    computeViewBounds();
    // In the 80 x 25 layout an even row also covers the odd row below it.
    int16_t height = ViewState.rowStep == layout80x50 ? 4 : 8;
    for (int16_t row = firstRow; row <= lastRow; row = int16_t(row + ViewState.rowStep)) {
        for (int16_t col = firstCol; col <= lastCol; ++col) {
            fillBox(int16_t(4 * col), int16_t(4 * row), int16_t(4 * col + 3),
                    int16_t(4 * row + height - 1), cellPixel(col, row));
        }
    }
}

// The window is never larger than the picture, so at most one side of each pair is out.
void clampViewCentre() {
    PreviewWindow& v = ViewState;
    computeViewBounds();
    if (v.left < 0)
        v.centreX = int16_t(40 * v.zoom + 39);
    if (v.right > 319)
        v.centreX = int16_t(279 - 40 * v.zoom);
    if (v.top < 0)
        v.centreY = int16_t(25 * v.zoom + 24);
    if (v.bottom > 199)
        v.centreY = int16_t(174 - 25 * v.zoom);
}

void redrawPreview() {
    clampViewCentre();
    drawCells(0, 79, 0, 49);
}

void cycleZoom() {
    ViewState.zoom = int16_t(ViewState.zoom + 1);
    if (ViewState.zoom == 4)
        ViewState.zoom = 0;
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
