// Starting one of the system's own programs: directly, with one argument, no shell and no
// search of PATH, collecting what it draws (its standard output) and says (its standard error).
#pragma once

#include <string>
#include <vector>

struct ProgramRun {
    bool started = false;
    int exitStatus = 0;                // when it ended by itself
    int signal = 0;                    // when a signal ended it
    std::vector<unsigned char> output; // at most outputLimit bytes
    std::string errors;                // the start of what it wrote to standard error
};

// The host path of a system program named as DOS names it ("readgif.exe"), in `directory`;
// empty when the name is not one of a plain program.
std::string systemProgramPath(const std::string& directory, const std::string& dosName);

ProgramRun runSystemProgram(const std::string& path, const std::string& argument,
                            size_t outputLimit);

// The directory of the running binary.
std::string ownDirectory();
