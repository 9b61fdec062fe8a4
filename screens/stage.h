// The program runs as a machine of stages: each stage does its work and returns the stage that
// comes next to the loop in runProgram (driver/flow.h). No stage calls the next one, so any
// number of cycles, overview visits and previews leaves no chain of calls behind.
#pragma once

struct Stage {
    Stage (*run)();
};

// What the last stage of a cycle returns once the screen is back in text mode: the driver,
// which alone knows where a cycle starts, begins the next one there. The stages stand below the
// driver and so never name its stages.
inline constexpr Stage cycleOver{nullptr};
