#include "viewer/overview.h"

#include "driver/flow.h"
#include "driver/tables.h"
#include "platform/platform.h"

// Until the viewer is written: the captured picture, and Esc back to the help screen.
Stage startOverview() { return Stage{runOverview}; }

Stage runOverview() {
    restoreRect(0, 0, PictureCapture);
    while (!isCharacter(pollKey(), keys::escape)) {
    }
    setVideoMode(VideoMode::Mono640x200);
    setVideoMode(VideoMode::Text80x25);
    return Stage{startCycle};
}
