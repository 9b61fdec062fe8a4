// The commands beside the interactive program. Each takes its own name as argv[0] and the
// arguments after it, and gives the exit status: 0 done, 1 a file could not be done, 2 a usage
// error.
#pragma once

#include "ground/command_line.h"

int runShow(int argc, char** argv);
int runRender(int argc, char** argv);
