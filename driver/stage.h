// The program runs as a machine of stages: each stage does its work and returns the stage that
// comes next to the loop in runProgram. No stage calls the next one, so any number of cycles,
// overview visits and previews leaves no chain of calls behind.
#pragma once

#include <string>

struct Stage {
    Stage (*run)();
};

// Runs the stages from start-up on; it ends only through endProgram or a platform failure.
[[noreturn]] void runProgram();

// After a platform failure that the program does not handle ended the run: the text screen
// says so in words, the failure's own message included, as the last thing the program draws.
void showStopScreen(const std::string& failure);
