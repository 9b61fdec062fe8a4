#include "loader/capture.h"

#include "colour/candidates.h"
#include "colour/display.h"
#include "colour/matching.h"
#include "platform/platform.h"
#include "screens/screens.h"
#include "state/state.h"
#include "viewer/overview.h"

namespace {

constexpr const char* decoderProgram = "readgif.exe";

} // namespace

void showWaitBox() {
    setTextColour(brightestIndex);
    drawWaitBox("  CONVERTING  ");
}

Stage decodeAndCapture() {
    // The adapter check at start-up made sure that this mode is there.
    setVideoMode(VideoMode::colour320x200);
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
