// The program's flow: start-up, then the cycle of help screen, prompt, picture and overview,
// over and over. The driver stands above every stage and screen, and is the one part that
// knows where a cycle starts.
#pragma once

#include "screens/stage.h"

// Runs the stages from start-up on; it ends only through endProgram or a platform failure.
[[noreturn]] void runProgram();

// Tables, adapter check, title screen, base palette; then the first cycle.
Stage startUp();
// The help screen and the file prompt: the start of every cycle.
Stage startCycle();
