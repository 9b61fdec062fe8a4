// The program runs as a machine of stages: each stage does its work and returns the stage that
// comes next to the loop in runProgram. No stage calls the next one, so any number of cycles,
// overview visits and previews leaves no chain of calls behind.
#pragma once

struct Stage {
    Stage (*run)();
};

// Runs the stages from start-up on; it ends only through endProgram or a platform failure.
[[noreturn]] void runProgram();
