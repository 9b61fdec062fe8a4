// The headless host: input comes from a script, one event per line, taken when the program
// polls the keyboard; pictures and dumps of the screen go to files.
#pragma once

#include "platform/machine/machine.h"

#include <string>
#include <vector>

struct HeadlessOptions {
    std::string endScreen; // --end-screen FILE
    std::string endDump;   // --end-dump FILE
    std::string endShot;   // --end-shot FILE
    std::string endReport; // --end-report FILE
};

class ScriptHost : public Host {
  public:
    ScriptHost(std::vector<std::string> lines, HeadlessOptions options);
    void keyPollEmpty(Machine& machine) override;
    void programEnding(Machine& machine, int status) override;

  private:
    // Carries out one line; true when it answered the poll (a key, or a poll that finds nothing).
    bool carryOut(Machine& machine, const std::string& line);
    std::vector<std::string> lines;
    size_t next = 0;
    long idleLeft = 0;
    HeadlessOptions options;
};

// The key that a script's `key NAME` stands for; `modifier` is set for Shift, Ctrl and Alt
// alone, which give no key. False for a name that is not known.
bool keyByName(const std::string& name, KeyPress& key, bool& modifier);
