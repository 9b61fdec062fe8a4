// The signals that end a batch (SIGINT, SIGTERM, SIGHUP, SIGPIPE), as its parent takes them:
// noted, and told to the parent's loop through a descriptor it polls, so that the batch ends
// its workers and says how far it got before the signal ends the parent too.
#pragma once

#include <sys/types.h>

// Catches the ending signals that whoever started the program did not ignore (nohup's SIGHUP
// stays ignored); false when the descriptor to wake the loop cannot be made.
bool catchStopSignals();

// The first ending signal caught, or 0.
int stopSignal();

// Readable once a signal has been caught.
int stopWakeDescriptor();

// A signal ignored by whoever started the program.
bool ignoredFromTheStart(int signal);

// fork(), with the ending signals held across it; the child has them back as the program
// started with them and none of the parent's means of noting them, and takes none before
// that.
pid_t forkWithStartingSignals();

// Ends the process by `signal`, as it would have ended without a handler.
[[noreturn]] void endBySignal(int signal);
