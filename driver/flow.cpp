/*
 * Chains the stages: start-up leads into a cycle, and the loop runs whatever stage the last one
 * returned.
 */
#include "driver/flow.h"

#include "colour/candidates.h"
#include "loader/prompt.h"
#include "platform/platform.h"
#include "screens/screens.h"
#include "state/state.h"

Stage startUp() {
    createTables();
    if (!setVideoMode(VideoMode::colour320x200))
        showNoVgaMessage();
    backToTextMode();
    showTitleScreen();
    loadBasePalette();
    return Stage{startCycle};
}

Stage startCycle() {
    showHelpScreen();
    return Stage{promptForPicture};
}

void runProgram() {
    Stage stage{startUp};
    // A null run ends the cycle, so startCycle comes next.
    for (;;)
        stage = stage.run != nullptr ? stage.run() : Stage{startCycle};
}
