#include "hosts/run.h"

#include "driver/flow.h"
#include "platform/failure.h"
#include "screens/screens.h"

#include <cstdio>

int runWithHost(Host& host) {
    Machine& m = machine();
    m.host = &host;
    try {
        runProgram();
    } catch (const PlatformFailure& failure) {
        std::fprintf(stderr, "tesseragrapher: %s\n", failure.what());
        // The screen says it too, for a window or a terminal that shows no standard error;
        // a second failure while it is drawn changes nothing of the end.
        try {
            showStopScreen(failure.what());
        } catch (const PlatformFailure&) {
        }
        m.files.closeAll();
        host.programEnding(m, 255);
    }
    return 255;
}
