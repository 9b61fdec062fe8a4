#include "loader/capture.h"

#include "colour/candidates.h"
#include "colour/display.h"
#include "colour/matching.h"
#include "platform/platform.h"
#include "state/state.h"
#include "viewer/overview.h"

namespace {

constexpr const char* decoderProgram = "readgif.exe";
constexpr int16_t waitBoxRow = 11;
constexpr int16_t waitBoxColumn = 14;
constexpr const char* waitBoxLines[] = {
    "              ",
    " PLEASE  WAIT ",
    "  CONVERTING  ",
    "              ",
};

} // namespace

void showWaitBox() {
    setTextColour(brightestIndex);
    int16_t row = waitBoxRow;
    for (const char* text : waitBoxLines) {
        placeCursor(row++, waitBoxColumn);
        printText(text, false);
    }
}

Stage decodeAndCapture() {
    // The adapter check at start-up made sure that this mode is there.
    setVideoMode(VideoMode::Colour320x200);
    // The picture shows in its own colours while the decoder draws it.
    applyGifPalette();
    runCommand(decoderProgram, pictureSpec);
    capturePicture();
    return Stage{startOverview};
}

void capturePicture() {
    // Captured before the wait box is drawn, so the capture never holds it.
    saveRect(0, 0, 319, 199, PictureCapture);
    showWaitBox();
    buildCandidates();
    matchPalette();
    restoreRect(0, 0, PictureCapture);
}
