// The emulated PC behind platform/platform.h: plain, deterministic state and the rules that
// change it. It does no I/O of its own apart from the DOS file services and the program
// runner; a host feeds it input and shows its display.
#pragma once

#include "platform/machine/dosfiles.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/mouse.h"
#include "platform/machine/runner.h"
#include "platform/machine/video.h"

#include <cstdint>
#include <string>

class Machine;

// What a host does for the machine. The machine calls it; it never calls the program.
class Host {
  public:
    virtual ~Host() = default;
    // A key poll found the queue empty: feed input (and show the display) now. A host that
    // has nothing may wait briefly, so that a program polling in a loop costs little.
    virtual void keyPollEmpty(Machine& machine) = 0;
    // A system program runs (the decoder, say), and the machine waits for it: show the
    // display and answer a request to close, which ends the program (endProgram) and the
    // system program with it. Input for the program stays queued for its next poll.
    virtual void programRunning(Machine&) {}
    // The program is about to end with this exit status; the screen is as it stands.
    virtual void programEnding(Machine& machine, int status) = 0;
    // The program finished writing a file. A host may say so in its own frame (a window's
    // title, a terminal line beside the screen), never on the emulated display.
    virtual void fileWritten(Machine&, const WrittenFile&) {}
    // The program refused the picture at this host path (it cannot read it), and shows so on
    // its own screen; a host may say in its own frame how to make one it opens.
    virtual void pictureRefused(Machine&, const std::string& /*hostPath*/) {}
};

struct MachineCounters {
    int64_t keyPolls = 0;
    int64_t mouseInterrupts = 0;
    int64_t vectorReads = 0;
    // The spread of stack addresses seen at key polls: a stage machine that recursed would
    // let it grow with every cycle.
    uintptr_t lowestStack = UINTPTR_MAX;
    uintptr_t highestStack = 0;
};

class Machine {
  public:
    Video video;
    Keyboard keyboard;
    MouseDriver mouse;
    DosFiles files;
    MachineCounters counters;
    // Where the runner finds the system's own programs; by default the directory of the
    // running binary.
    std::string programDirectory;
    // Set by a host that cannot start processes: the system programs then run in process.
    LinkedPrograms linkedPrograms;
    // False: the adapter has no 256-colour mode. The reason is for the stop report.
    bool hasVga = true;
    std::string noVgaReason = "the adapter has no 320 x 200 256-colour mode";
    Host* host = nullptr;
};

// The one machine the platform operations work on.
Machine& machine();

// Waits (through the host) until a key is in the queue and takes it.
KeyPress waitForKey();
