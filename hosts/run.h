// The common main of every host.
#pragma once

#include "platform/machine/machine.h"

// Runs the program on the machine, fed and shown by `host`, and gives the exit status: it
// returns only when an unhandled platform failure ended the program (status 255); every
// regular end leaves through endProgram with status 0.
int runWithHost(Host& host);
