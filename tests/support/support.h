// What the tests share: a temporary directory, running the headless program in it, reading
// files, and golden files that are written out beside themselves on a mismatch.
#pragma once

#include "tests/support/screen_dump.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

// A fresh directory tree, removed when the test ends: work/ is the program's current
// directory, out/ holds scripts and end files.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    fs::path root, work, out;
};

struct HeadlessRun {
    int status = -1;
    std::string output;    // standard output
    std::string errors;    // standard error
    std::string endScreen; // the text screen when the program ended
    ScreenDump endDump;    // empty when the program left none
    std::string report;    // counters (--end-report)
};

// Runs tesseragrapher-headless in dir.work with the script (lines joined by newlines) and the
// extra options, and collects what it left.
// What a started program's process does first, before it runs the program: a limit set, a
// right given up. Called in the child after fork; it must only make system calls.
using ChildSetup = void (*)();
// A ChildSetup: the started program cannot read past a file's mode. As root, the rights to
// override it are given up for good (they are gone after the program is started).
void withoutOverridingFileModes();

HeadlessRun runHeadless(const TempDir& dir, const std::string& script,
                        const std::vector<std::string>& options = {}, ChildSetup setup = nullptr);

// An environment variable to set (a value) or to remove (none) for a started program.
using EnvChange = std::pair<std::string, std::optional<std::string>>;

// Starts a program (argv[0] a path) in `cwd` with standard input from /dev/null and standard
// output and error to the files; gives its process id without waiting for it. The program gets
// no other open file of the test's but `keepFd`.
pid_t startProgram(const std::vector<std::string>& argv, const fs::path& cwd,
                   const std::vector<EnvChange>& env, const fs::path& out, const fs::path& err,
                   ChildSetup setup = nullptr, int keepFd = -1);
// The exit status (128 + signal for a signal), or -1 if it is still running after the time.
int waitForExit(pid_t pid, int timeoutMs);
// Ends a program that is still running (and reaps it).
void stopProgram(pid_t pid);
// A started program, ended and reaped when the test ends however it ends.
struct StartedProgram {
    pid_t pid = -1;
    ~StartedProgram();
};

// Asks `done` every `pollMs` until it holds, for at most `timeoutMs`; its answer is the
// condition's own last answer, so that what a test reads inside `done` is the moment that held.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 30000, int pollMs = 50);

// Runs a program of the build (argv[0] a path) in `cwd`, with stdout and stderr to files.
struct ProgramResult {
    int status = -1; // exit status, or 128 + signal
    std::string output, errors;
};
ProgramResult runProgramIn(const fs::path& cwd, const std::vector<std::string>& argv,
                           ChildSetup setup = nullptr);
// The same with changes to its environment, waiting at most `timeoutMs` for it to end: one
// still running then is stopped, and its status is -1.
ProgramResult runProgramWithin(const fs::path& cwd, const std::vector<std::string>& argv,
                               const std::vector<EnvChange>& env, int timeoutMs);

std::string readText(const fs::path& path);
std::vector<uint8_t> readBytes(const fs::path& path);
void writeFile(const fs::path& path, const std::string& content);
// The names of the entries of a directory.
std::set<std::string> namesIn(const fs::path& dir);
void writeFile(const fs::path& path, const std::vector<uint8_t>& content);

// A built program's path, such as buildPath("readgif").
fs::path buildPath(const std::string& name);
// A GIF the tests name, in the tree's tests/data/gif.
fs::path testdataPath(const std::string& name);
// The folder (gif, png, other) a test that walks every picture of one walks: the larger
// collection of test pictures where it is, else the tree's tests/data.
fs::path walkedFolder(const std::string& folder);
// Whether the larger collection is there, for the tests of its own facts (they skip without).
bool haveCollection();

// tests/golden/NAME
fs::path goldenPath(const std::string& name);
// Compares with tests/golden/NAME; on a mismatch writes NAME.actual beside it and fails.
void expectGolden(const std::string& actual, const std::string& goldenName);

// The lines of a text screen (25 rows of 80 characters), trailing blanks removed.
std::vector<std::string> screenRows(const std::string& screen);
// One row of a text screen (1-based), trailing blanks removed.
std::string screenRow(const std::string& screen, int row);

// A child of `parent` running the program `name` (as /proc names it), waiting up to timeoutMs
// for one to appear; -1 if none did.
pid_t waitForChildNamed(pid_t parent, const std::string& name, int timeoutMs);
// Whether the process has ended: gone, or ended and waiting to be reaped.
bool processEnded(pid_t pid);
