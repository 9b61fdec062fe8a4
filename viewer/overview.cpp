#include "viewer/overview.h"

#include "colour/display.h"
#include "platform/platform.h"
#include "screens/screens.h"
#include "state/state.h"
#include "viewer/mouse.h"
#include "viewer/navigation.h"

namespace {

// Where a new picture's overview puts the pointer: the middle of the screen.
constexpr PointerPosition startPosition{320, 100};

// Back to text mode through the two-colour mode; the driver goes on with the help screen and
// the prompt.
Stage leaveOverview() {
    hidePointer();
    backToTextMode();
    return cycleOver;
}

// Without a driver the box moves only while all of it stays on the screen: its centre pixel
// within columns 5..314 and rows 5..194.
bool boxFits(int16_t x, int16_t y) {
    return x >= 10 && x <= 628 && y >= 5 && y <= 194;
}

} // namespace

Stage startOverview() {
    PointerPos = startPosition;
    resetMouse();
    if (mousePresent != noMouse) {
        limitPointerX(1, 638);
        limitPointerY(1, 198);
        placePointer(startPosition.x, startPosition.y);
    }
    return Stage{runOverview};
}

Stage runOverview() {
    restoreRect(0, 0, PictureCapture);
    enterPictureColours();
    if (mousePresent != noMouse)
        showPointer();
    else
        drawPointerBox();
    for (;;) {
        if (mousePresent != noMouse) {
            PointerReading pointer = readPointer();
            PointerPos = {pointer.x, pointer.y};
            // The key that may be waiting is left for the preview's first pass.
            if (pointer.leftDown)
                return Stage{openPreview};
        }
        KeyPress key = pollKey();
        if (!key.present)
            continue;
        if (isExtended(key, keys::up))
            movePointer(0, -1);
        else if (isExtended(key, keys::down))
            movePointer(0, 1);
        else if (isExtended(key, keys::left))
            movePointer(-2, 0);
        else if (isExtended(key, keys::right))
            movePointer(2, 0);
        else if (isExtended(key, keys::f5))
            togglePaletteMode();
        else if (isExtended(key, keys::f1))
            return Stage{openPreview};
        else if (isCharacter(key, keys::escape))
            return leaveOverview();
    }
}

void movePointer(int16_t dx, int16_t dy) {
    int16_t x = int16_t(PointerPos.x + dx), y = int16_t(PointerPos.y + dy);
    if (mousePresent != noMouse) {
        // The driver holds the pointer to its ranges; the next pass reads the position back.
        PointerPos = {x, y};
        placePointer(x, y);
        return;
    }
    if (!boxFits(x, y))
        return;
    restoreRect(int16_t(PointerPos.x / 2 - 5), int16_t(PointerPos.y - 5), ScratchBuffer);
    PointerPos = {x, y};
    drawPointerBox();
}

void drawPointerBox() {
    int16_t cx = int16_t(PointerPos.x / 2), cy = PointerPos.y;
    saveRect(int16_t(cx - 5), int16_t(cy - 5), int16_t(cx + 5), int16_t(cy + 5), ScratchBuffer);
    drawBoxOutline(int16_t(cx - 5), int16_t(cy - 5), int16_t(cx + 5), int16_t(cy + 5),
                   brightestIndex);
    drawBoxOutline(int16_t(cx - 4), int16_t(cy - 4), int16_t(cx + 4), int16_t(cy + 4),
                   darkestIndex);
    drawBoxOutline(int16_t(cx - 3), int16_t(cy - 3), int16_t(cx + 3), int16_t(cy + 3),
                   brightestIndex);
}
