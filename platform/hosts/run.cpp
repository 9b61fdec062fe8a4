/*
 * Connects the host to the machine, runs the program and turns a platform failure into a message
 * and an orderly ending.
 */
#include "platform/hosts/run.h"

#include "driver/stage.h"
#include "platform/failure.h"

#include <cstdio>

int runWithHost(Host& host) {
    Machine& m = machine();
    m.host = &host;
    try {
        runProgram();
    } catch (const PlatformFailure& failure) {
        std::fprintf(stderr, "tesseragrapher: %s\n", failure.what());
        m.files.closeAll();
        host.programEnding(m, 255);
    }
    return 255;
}
