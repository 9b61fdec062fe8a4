/*
 * Resets the machine that machine() hands out and reads its screen back; teardown drops the host
 * pointer, so it cannot dangle once the test's host is gone.
 */
#include "tests/support/machine_test.h"

#include "state/state.h"

Frame screenFrame(const Machine& m) {
    return Frame(m.video.frame.begin(), m.video.frame.begin() + dumpWidth * dumpHeight);
}

void MachineTest::TearDown() {
    machine().host = nullptr;
}

void MachineTest::freshMachine(Host& host, MouseSetup mouse) {
    Machine& m = machine();
    m.host = &host;
    m.video = Video{};
    m.keyboard.clear();
    m.mouse = MouseDriver{};
    m.mouse.configure(mouse);
    createTables();
}

Frame MachineTest::frame() {
    return screenFrame(machine());
}
