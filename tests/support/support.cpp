/*
 * Starts programs as child processes, waits for them under a time limit, and reads back the files
 * they leave. startProgram forks and redirects, waitForExit polls and reaps, and stopProgram
 * forces an end; the run functions combine these and collect the output. waitUntil is the polling
 * loop beneath the timed waits and the search through /proc. The rest reads and writes whole
 * files, finds the tests' folders, compares text with golden files and cuts text screens into
 * rows.
 */
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <linux/capability.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

TempDir::TempDir() {
    // mkdtemp writes the unique name over the X characters in place, so the pattern has to be a
    // string of its own that can be changed.
    std::string pattern = (fs::temp_directory_path() / "tg-test-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    if (!made)
        std::abort();
    root = made;
    work = root / "work";
    out = root / "out";
    fs::create_directories(work);
    fs::create_directories(out);
}

TempDir::~TempDir() {
    std::error_code ignored;
    // A test may have made a directory read-only; give it back its rights so it can go.
    for (auto& e : fs::recursive_directory_iterator(root, ignored)) {
        // The iterator enters a directory only when it moves on from that entry, so rights added
        // here are in place before the descent.
        if (e.is_directory(ignored))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(root, ignored);
}

void withoutOverridingFileModes() {
    // Only root gets these capabilities merely by starting a program. Dropping them from the
    // bounding set limits what execv can grant, so the change takes hold in the started program.
    if (::geteuid() == 0) {
        ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
        ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
    }
}

// The parent returns at once with the child's id, or -1 when fork fails. The child never returns
// from here: it becomes the program, or leaves with 126 when the directory cannot be entered and
// 127 when execv fails.
pid_t startProgram(const std::vector<std::string>& argv, const fs::path& cwd,
                   const std::vector<EnvChange>& env, const fs::path& out, const fs::path& err,
                   ChildSetup setup, int keepFd) {
    pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    // This comes before the opens and execv, so relative output paths and a relative argv[0] are
    // resolved against cwd, not the test's directory.
    if (::chdir(cwd.c_str()) != 0)
        ::_exit(126);
    if (setup)
        setup();
    for (const EnvChange& change : env) {
        if (change.second)
            ::setenv(change.first.c_str(), change.second->c_str(), 1);
        else
            ::unsetenv(change.first.c_str());
    }
    int in = ::open("/dev/null", O_RDONLY);
    int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(in, 0), ::dup2(o, 1), ::dup2(e, 2);
    // The test's own files (an X connection, a pipe) stay out of the program.
    for (int fd = 3; fd < 1024; ++fd) {
        // The default keepFd of -1 matches no descriptor, so the whole range is closed, including
        // the originals of those just duplicated onto 0 to 2.
        if (fd != keepFd)
            ::close(fd);
    }
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // execv finds the end of the list by this null pointer. The other pointers lead into argv's
    // strings, which stay alive until the program replaces this process.
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
}

// A successful call also reaps the process, so its status can be fetched only once. A program
// ended by SIGKILL, signal 9, gives 128 + 9 = 137.
int waitForExit(pid_t pid, int timeoutMs) {
    int status = 0;
    pid_t done = 0;
    // With WNOHANG waitpid gives 0 while the program runs, its id once reaped and -1 on an error.
    // Both of the latter end the wait, and an error then gives -1 just as a timeout does.
    waitUntil([&] { return (done = ::waitpid(pid, &status, WNOHANG)) != 0; }, timeoutMs, 10);
    if (done != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void stopProgram(pid_t pid) {
    // kill takes 0 as the caller's process group and -1 as every process it may signal, so a
    // failed start must not reach it.
    if (pid <= 0)
        return;
    // SIGTERM leaves the program up to three seconds to end by itself; SIGKILL, which cannot be
    // caught, follows only after that.
    if (::kill(pid, SIGTERM) == 0 && waitForExit(pid, 3000) >= 0)
        return;
    ::kill(pid, SIGKILL);
    waitForExit(pid, 3000);
}

StartedProgram::~StartedProgram() {
    // A timeout of 0 asks exactly once: a program that has already ended is reaped here without
    // being sent a signal.
    if (pid > 0 && waitForExit(pid, 0) < 0)
        stopProgram(pid);
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs, int pollMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The condition is asked before the clock, so it runs at least once even with no time
        // allowed, and once more after a sleep that passes the deadline.
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
}

namespace {

// Runs a program with its output and errors in files of its own; without a time limit (-1) it
// is waited for however long it takes.
ProgramResult runWithOutputFiles(const fs::path& cwd, const std::vector<std::string>& argv,
                                 const std::vector<EnvChange>& env, ChildSetup setup,
                                 int timeoutMs) {
    static int counter = 0;
    // The process id keeps test processes running side by side apart, and the counter keeps apart
    // the runs within one process.
    std::string stem = "tg-run-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    fs::path outPath = fs::temp_directory_path() / (stem + ".out");
    fs::path errPath = fs::temp_directory_path() / (stem + ".err");
    pid_t pid = startProgram(argv, cwd, env, outPath, errPath, setup);
    ProgramResult result;
    if (timeoutMs < 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else {
        result.status = waitForExit(pid, timeoutMs);
        // The status stays -1 after the stop, which is how the caller tells a timeout from an
        // exit.
        if (result.status < 0)
            stopProgram(pid);
    }
    // The files are read only after the wait or stop, so a program that ran out of time still
    // shows what it had written.
    result.output = readText(outPath);
    result.errors = readText(errPath);
    fs::remove(outPath);
    fs::remove(errPath);
    return result;
}

} // namespace

ProgramResult runProgramIn(const fs::path& cwd, const std::vector<std::string>& argv,
                           ChildSetup setup) {
    return runWithOutputFiles(cwd, argv, {}, setup, -1);
}

ProgramResult runProgramWithin(const fs::path& cwd, const std::vector<std::string>& argv,
                               const std::vector<EnvChange>& env, int timeoutMs) {
    return runWithOutputFiles(cwd, argv, env, nullptr, timeoutMs);
}

HeadlessRun runHeadless(const TempDir& dir, const std::string& script,
                        const std::vector<std::string>& options, ChildSetup setup) {
    fs::path scriptPath = dir.out / "script.txt";
    fs::path screenPath = dir.out / "end-screen.txt";
    fs::path dumpPath = dir.out / "end-dump.bin";
    fs::path reportPath = dir.out / "end-report.txt";
    // An earlier run in the same directory may have left these files; without the removal the
    // existence checks below could take its results for this run's.
    for (const fs::path& p : {screenPath, dumpPath, reportPath})
        fs::remove(p);
    writeFile(scriptPath, script);
    std::vector<std::string> argv = {buildPath("tesseragrapher-headless").string()};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), {"--end-screen", screenPath.string(), "--end-dump", dumpPath.string(),
                             "--end-report", reportPath.string(), scriptPath.string()});
    ProgramResult r = runProgramIn(dir.work, argv, setup);
    HeadlessRun run;
    run.status = r.status;
    run.output = r.output;
    run.errors = r.errors;
    if (fs::exists(screenPath))
        run.endScreen = readText(screenPath);
    // Without a dump file endDump keeps its default mode 0.
    if (fs::exists(dumpPath))
        run.endDump = screenDumpOf(readBytes(dumpPath));
    if (fs::exists(reportPath))
        run.report = readText(reportPath);
    return run;
}

// Reads to the end of the stream without asking for the size, which also suits /proc files that
// report a size of 0. A file that cannot be opened gives an empty string.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<uint8_t> readBytes(const fs::path& path) {
    std::string s = readText(path);
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Takes in the directory's own entries, not those of its subdirectories; a directory that cannot
// be opened throws.
std::set<std::string> namesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

void writeFile(const fs::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

void writeFile(const fs::path& path, const std::vector<uint8_t>& content) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(content.data()), std::streamsize(content.size()));
}

fs::path buildPath(const std::string& name) {
    return fs::path(TG_BUILD_DIR) / name;
}
fs::path testdataPath(const std::string& name) {
    return fs::path(TG_TESTDATA_DIR) / name;
}
fs::path walkedFolder(const std::string& folder) {
    return fs::path(TG_WALKED_ROOT) / folder;
}
bool haveCollection() {
    return TG_HAVE_COLLECTION != 0;
}

fs::path goldenPath(const std::string& name) {
    return fs::path(TG_GOLDEN_DIR) / name;
}

void expectGolden(const std::string& actual, const std::string& goldenName) {
    fs::path golden = goldenPath(goldenName);
    fs::path actualPath = golden;
    // The suffix is appended to the whole name, so screen.txt gives screen.txt.actual.
    actualPath += ".actual";
    // A missing golden file counts as empty: a new test fails and leaves its .actual file, ready
    // to become the golden one, unless its output is empty too.
    std::string expected = fs::exists(golden) ? readText(golden) : std::string{};
    if (actual == expected) {
        // A match clears away the .actual file of an earlier failure.
        fs::remove(actualPath);
        return;
    }
    writeFile(actualPath, actual);
    ADD_FAILURE() << "differs from golden file " << golden << "; the actual output is in "
                  << actualPath;
}

std::vector<std::string> screenRows(const std::string& screen) {
    std::vector<std::string> rows;
    std::istringstream in(screen);
    for (std::string line; std::getline(in, line);) {
        // On a row of blanks the search gives npos, and npos + 1 wraps to 0, so the whole row is
        // erased.
        line.erase(line.find_last_not_of(' ') + 1);
        rows.push_back(line);
    }
    return rows;
}

std::string screenRow(const std::string& screen, int row) {
    std::vector<std::string> rows = screenRows(screen);
    // A row outside the screen gives the same empty string as a blank row.
    return row >= 1 && row <= int(rows.size()) ? rows[row - 1] : std::string{};
}

namespace {

// The name, state and parent of a process, from /proc/PID/stat; false when it is gone.
bool processStatus(pid_t pid, std::string& name, char& state, pid_t& parent) {
    std::string stat = readText(fs::path("/proc") / std::to_string(pid) / "stat");
    // The name may itself hold blanks and parentheses, so it runs from the first opening one to
    // the last closing one. After that come a blank, the state letter, a blank and the parent's
    // id, hence the offsets 2 and 4. A process that is gone gives empty text and fails the check
    // below.
    size_t open = stat.find('(');
    size_t close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 4 > stat.size())
        return false;
    name = stat.substr(open + 1, close - open - 1);
    state = stat[close + 2];
    parent = pid_t(std::atoi(stat.c_str() + close + 4));
    return true;
}

} // namespace

// The kernel cuts the name in /proc to 15 characters, so a longer one never matches. Between fork
// and execv a child still bears its parent's name, which is one reason to keep asking.
pid_t waitForChildNamed(pid_t parent, const std::string& name, int timeoutMs) {
    pid_t found = -1;
    waitUntil(
        [&] {
            std::error_code error;
            for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
                std::string file = entry.path().filename().string();
                // Only the entries of /proc made up of digits alone are processes.
                if (file.find_first_not_of("0123456789") != std::string::npos)
                    continue;
                std::string childName;
                char state = 0;
                pid_t childParent = 0;
                pid_t pid = pid_t(std::atoi(file.c_str()));
                if (processStatus(pid, childName, state, childParent) && childParent == parent &&
                    childName == name && state != 'Z') {
                    found = pid;
                    return true;
                }
            }
            return false;
        },
        timeoutMs, 20);
    return found;
}

// Looks without reaping, so the parent can still fetch the exit status afterwards.
bool processEnded(pid_t pid) {
    std::string name;
    char state = 0;
    pid_t parent = 0;
    return !processStatus(pid, name, state, parent) || state == 'Z';
}
