// A captured picture with a known pattern, a fresh emulated PC, and a host that answers the
// program's key polls from a list of steps, so that the viewer's loops run in the test.
#pragma once

#include "platform/machine/machine.h"
#include "platform/platform.h"
#include "screens/stage.h"
#include "state/state.h"
#include "tests/support/machine_test.h"
#include "tests/viewer/pattern.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

// One answer to a key poll that finds the queue empty: first `observe` looks at the state as
// the poll finds it (the end of the pass before), then the mouse moves, then keys are queued.
struct Step {
    std::function<void()> observe;
    bool moveMouse = false;
    int x = 0, y = 0;
    bool left = false, right = false;
    std::vector<KeyPress> keys;
};
Step press(KeyPress key);
Step idle();
Step mouseAt(int x, int y, bool left = false, bool right = false, std::vector<KeyPress> keys = {});
Step look(std::function<void()> observe);

class StepHost : public PollHost {
  public:
    std::deque<Step> steps;
    void keyPollEmpty(Machine& machine) override;
};

class Viewer : public MachineTest {
  protected:
    void SetUp() override;
    // A fresh machine with the given mouse, the tables as a load of the pattern picture
    // leaves them, and the 256-colour screen showing colour 0.
    void prepare(MouseSetup mouse);
    // Makes the mouse probe as startOverview would.
    void probeMouse();
    // Runs stages from `first` until the program would go back to the help screen (true) or
    // the steps run out or a platform operation fails (false, with its message kept).
    bool runStages(Stage first);
    std::string lastFailure;
    void add(Step step) { host.steps.push_back(std::move(step)); }

    // The preview's window as the program keeps it, not yet drawn.
    static void setWindow(int16_t zoom, int16_t rowStep, int16_t centreX, int16_t centreY);
    static Machine& pc() { return machine(); }

    StepHost host;
};
