// Starting one of the system's own programs: directly, with one argument, no shell and no
// search of PATH, collecting what it draws (its standard output) and says (its standard error).
#pragma once

#include <functional>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

// An allocator whose new elements are left as they are: the output is read into place, so
// clearing it first would only write its pages twice.
template <typename T> struct UnclearedAllocator : std::allocator<T> {
    UnclearedAllocator() = default;
    template <typename U> UnclearedAllocator(const UnclearedAllocator<U>&) noexcept {}
    template <typename U> void construct(U* at) noexcept { ::new (static_cast<void*>(at)) U; }
    template <typename U, typename... Args> void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

using ProgramOutput = std::vector<unsigned char, UnclearedAllocator<unsigned char>>;

struct ProgramRun {
    bool started = false;
    int exitStatus = 0;   // when it ended by itself
    int signal = 0;       // when a signal ended it
    ProgramOutput output; // at most outputLimit bytes
    std::string errors;   // the start of what it wrote to standard error
};

// A system program's own name for the name DOS gives it ("READGIF.EXE" is "readgif"); empty
// when the name is not one of a plain program.
std::string systemProgramName(const std::string& dosName);

// The host path of a system program named as DOS names it ("readgif.exe"), in `directory`;
// empty when the name is not one of a plain program.
std::string systemProgramPath(const std::string& directory, const std::string& dosName);

// The system programs of a host that cannot start processes (a web page), built into this
// binary and run in this process: for a program of that name, a run that gives what its
// executable would give (the screen on the output, the message on the errors, the exit
// status); for any other name, a run not started.
struct LinkedPrograms {
    ProgramRun (*run)(void* context, const std::string& name, const std::string& argument,
                      size_t outputLimit) = nullptr;
    void* context = nullptr;
};

// Runs the program to its end. While it runs, `waiting` is called every few milliseconds: a
// host shows its display and answers a request to close there, which may end this program
// (see stopSystemProgram) or throw; either way the system program ends with it.
ProgramRun runSystemProgram(const std::string& path, const std::string& argument,
                            size_t outputLimit, const std::function<void()>& waiting = {});

// Ends the system program that is running, if one is, and waits until it is gone: for an end
// of this program in the middle of a run.
void stopSystemProgram();
// The same from a signal handler: sends the signal that ends it, without waiting.
void stopSystemProgramFromSignal();

// The directory of the running binary.
std::string ownDirectory();
