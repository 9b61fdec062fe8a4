// A fresh emulated PC for the tests that run the program's own code in their process: a host
// of the test's, an empty keyboard, a fresh video card and mouse, and the program's tables
// made anew; the screen read back as 320 x 200 indices.
#pragma once

#include "platform/machine/machine.h"
#include "tests/support/screen_dump.h"

#include <gtest/gtest.h>

// A host for a test that answers the program's key polls: the end of the program (which the
// test sees for itself) needs no answer.
class PollHost : public Host {
  public:
    void programEnding(Machine&, int) override {}
};

// The 256-colour screen as it stands.
Frame screenFrame(const Machine& machine);

class MachineTest : public ::testing::Test {
  protected:
    void TearDown() override;
    // The machine answers to `host` and has the mouse `mouse`; the video mode is left for the
    // test to set.
    static void freshMachine(Host& host, MouseSetup mouse);
    static Frame frame();
};
