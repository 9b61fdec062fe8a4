#include "viewer/navigation.h"

#include "colour/display.h"
#include "platform/platform.h"
#include "state/state.h"
#include "viewer/mouse.h"
#include "viewer/overview.h"
#include "viewer/preview.h"
#include "viewer/save.h"

namespace {

// Half a pointer x (mouse units, two per pixel) as a picture column, halves to the even one.
int16_t halfToEven(int16_t x) {
    int16_t half = int16_t(x >= 0 ? x / 2 : (x - 1) / 2); // rounded down
    bool odd = x % 2 != 0;
    if (odd && half % 2 != 0)
        ++half;
    return half;
}

// The guards keep every sampled pixel inside the picture. Down and Right compare with fixed
// limits, so the window may end up to zoom pixels (and in the 80 x 25 layout zoom+1 rows) past
// the picture while its last sampled column and row stay inside.
void moveIfAllowed(ScrollDirection direction) {
    const PreviewWindow& v = ViewState;
    bool allowed = false;
    switch (direction) {
    case ScrollDirection::up:
        allowed = v.top >= (v.zoom + 1) * v.rowStep;
        break;
    case ScrollDirection::down:
        allowed = v.bottom < 199 - v.zoom;
        break;
    case ScrollDirection::left:
        allowed = v.left > v.zoom;
        break;
    case ScrollDirection::right:
        allowed = v.right < 319;
        break;
    }
    if (allowed)
        scrollPreview(direction);
}

// The mouse of this pass: an edge band replaces the key (the horizontal bands last, so they
// win at a corner), and a button acts on every pass it is down.
void readMouse(KeyPress& key) {
    PointerReading pointer = readPointer();
    if (pointer.y < 10)
        key = extendedKey(keys::up);
    if (pointer.y >= 190)
        key = extendedKey(keys::down);
    if (pointer.x < 10)
        key = extendedKey(keys::left);
    if (pointer.x >= 630)
        key = extendedKey(keys::right);
    if (pointer.leftDown)
        cycleZoom();
    if (pointer.rightDown)
        toggleRowStep();
}

// Esc: the overview's pointer goes to the window's centre.
Stage leavePreview() {
    PointerPos = {int16_t(2 * ViewState.centreX), ViewState.centreY};
    if (mousePresent != noMouse) {
        hidePointer();
        placePointer(PointerPos.x, PointerPos.y);
    }
    return Stage{runOverview};
}

} // namespace

Stage openPreview() {
    ViewState.zoom = 0;
    ViewState.centreX = halfToEven(PointerPos.x);
    ViewState.centreY = PointerPos.y;
    ViewState.rowStep = layout80x50;
    enterPictureColours();
    hidePointer();
    redrawPreview();
    showPointer();
    return Stage{runPreview};
}

Stage runPreview() {
    for (;;) {
        KeyPress key = pollKey();
        if (mousePresent != noMouse)
            readMouse(key);
        if (!key.present)
            continue;
        if (isExtended(key, keys::up))
            moveIfAllowed(ScrollDirection::up);
        else if (isExtended(key, keys::down))
            moveIfAllowed(ScrollDirection::down);
        else if (isExtended(key, keys::left))
            moveIfAllowed(ScrollDirection::left);
        else if (isExtended(key, keys::right))
            moveIfAllowed(ScrollDirection::right);
        else if (isExtended(key, keys::f1))
            cycleZoom();
        else if (isExtended(key, keys::f2))
            toggleRowStep();
        else if (isExtended(key, keys::f4))
            saveAnsiPicture();
        else if (isExtended(key, keys::f5))
            togglePaletteMode(); // only the registers change; the cells keep their indices
        else if (isCharacter(key, keys::escape))
            return leavePreview();
    }
}

// A one-cell move: the screen is copied through ScratchBuffer by one cell and only the strip
// that comes into view is drawn.
void scrollPreview(ScrollDirection direction) {
    PreviewWindow& v = ViewState;
    int16_t step = int16_t(v.zoom + 1);
    int16_t rowHeight = int16_t(4 * v.rowStep); // screen rows between two drawn cell rows
    int16_t lastRow = int16_t(v.rowStep == layout80x50 ? 49 : 48);
    hidePointer();
    switch (direction) {
    case ScrollDirection::up:
        saveRect(0, 0, 319, int16_t(199 - rowHeight), ScratchBuffer);
        restoreRect(0, rowHeight, ScratchBuffer);
        v.centreY = int16_t(v.centreY - step * v.rowStep);
        drawCells(0, 79, 0, 0);
        break;
    case ScrollDirection::down:
        saveRect(0, rowHeight, 319, 199, ScratchBuffer);
        restoreRect(0, 0, ScratchBuffer);
        v.centreY = int16_t(v.centreY + step * v.rowStep);
        drawCells(0, 79, lastRow, lastRow);
        break;
    case ScrollDirection::left:
        saveRect(0, 0, 315, 199, ScratchBuffer);
        restoreRect(4, 0, ScratchBuffer);
        v.centreX = int16_t(v.centreX - step);
        drawCells(0, 0, 0, 49);
        break;
    case ScrollDirection::right:
        saveRect(4, 0, 319, 199, ScratchBuffer);
        restoreRect(0, 0, ScratchBuffer);
        v.centreX = int16_t(v.centreX + step);
        drawCells(79, 79, 0, 49);
        break;
    }
    showPointer();
}
