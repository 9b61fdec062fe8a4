#include "platform/machine/runner.h"

#include "platform/failure.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr size_t errorLimit = 2000;
// How often a host is called while a program runs: about a display frame.
constexpr auto waitingPace = std::chrono::milliseconds(10);

// The system program running now, for ending it from wherever this program ends.
std::atomic<pid_t> runningProgram{0};
static_assert(std::atomic<pid_t>::is_always_lock_free, "read by a signal handler");

void closeBoth(int fds[2]) {
    if (fds[0] >= 0)
        ::close(fds[0]);
    if (fds[1] >= 0)
        ::close(fds[1]);
    fds[0] = fds[1] = -1;
}

// In the child between vfork and exec: it runs on this process's memory and stack while this
// process waits, so it makes system calls only. No handler of this program may run in it: the
// handled signals are set back to their defaults before the signals blocked around the vfork
// are let in. The kernel ends the child when this program's thread goes, however it goes. A
// start that fails leaves its errno in `failed`, in the memory the two share: this process
// goes on only once the child has exec'd or ended, so it finds there a failure or nothing.
[[noreturn]] void becomeProgram(char* const argv[], pid_t parent, int out, int err,
                                volatile int* failed, const sigset_t& signalMask) {
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction action {};
        if (::sigaction(signal, nullptr, &action) == 0 && action.sa_handler != SIG_DFL &&
            action.sa_handler != SIG_IGN) {
            action = {};
            action.sa_handler = SIG_DFL;
            ::sigaction(signal, &action, nullptr);
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &signalMask, nullptr);
#ifndef __EMSCRIPTEN__ // a web page starts no processes: its vfork fails before this
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    if (::getppid() != parent)
        ::_exit(127);
    int input = ::open("/dev/null", O_RDONLY);
    if (input < 0 || ::dup2(input, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) {
        *failed = errno;
        ::_exit(127);
    }
    ::execv(argv[0], argv);
    *failed = errno;
    ::_exit(127);
}

// The child and the ends of its pipes this side holds; whatever way the run ends (a throw
// from the host included), the child is ended and reaped and the pipes are closed.
struct Child {
    pid_t pid = -1;
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};

    ~Child() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            reap();
        }
        closeBoth(out);
        closeBoth(err);
    }
    int reap() {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        runningProgram = 0;
        pid = -1;
        return status;
    }
};

} // namespace

std::string systemProgramName(const std::string& dosName) {
    std::string name;
    for (char c : dosName)
        name += char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* suffix : {".exe", ".com"}) {
        size_t n = std::strlen(suffix);
        if (name.size() > n && name.compare(name.size() - n, n, suffix) == 0)
            name.resize(name.size() - n);
    }
    if (name.empty())
        return {};
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-')
            return {};
    }
    return name;
}

std::string systemProgramPath(const std::string& directory, const std::string& dosName) {
    std::string name = systemProgramName(dosName);
    if (name.empty())
        return {};
    std::string path = directory + "/" + name;
    return ::access(path.c_str(), X_OK) == 0 ? path : std::string{};
}

std::string ownDirectory() {
    char buffer[4096];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return ".";
    std::string path(buffer, size_t(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

ProgramRun runSystemProgram(const std::string& path, const std::string& argument,
                            size_t outputLimit, const std::function<void()>& waiting) {
    ProgramRun run;
    Child child;
    if (::pipe2(child.out, O_CLOEXEC) != 0 || ::pipe2(child.err, O_CLOEXEC) != 0)
        platformFailure(std::string("cannot run a program: ") + std::strerror(errno));
    std::string program = path;
    std::string arg = argument;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t parent = ::getpid();
    // vfork: the child borrows this process's memory until its exec, so starting a program
    // copies no page tables and leaves no pages to be copied on write afterwards.
    sigset_t all, before;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &before);
    volatile int failed = 0;
    child.pid = ::vfork();
    if (child.pid == 0)
        becomeProgram(argv, parent, child.out[1], child.err[1], &failed, before);
    int forkError = errno;
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (child.pid < 0)
        platformFailure(std::string("cannot run a program: ") + std::strerror(forkError));
    runningProgram = child.pid;
    ::close(child.out[1]);
    ::close(child.err[1]);
    child.out[1] = child.err[1] = -1;
    if (failed != 0) {
        child.reap();
        return run;
    }
    run.started = true;

    pollfd fds[2] = {{child.out[0], POLLIN, 0}, {child.err[0], POLLIN, 0}};
    int open = 2;
    // The output is read in place, as much as the pipe holds a call; what is said, and output
    // beyond the limit, go through the chunk.
    run.output.resize(outputLimit);
    size_t outputBytes = 0;
    unsigned char chunk[8192];
    auto lastWait = std::chrono::steady_clock::now();
    int timeoutMs = waiting ? int(waitingPace.count()) : -1;
    while (open > 0) {
        int ready = ::poll(fds, 2, timeoutMs);
        if (ready < 0 && errno != EINTR)
            break;
        for (pollfd& f : fds) {
            if (ready <= 0 || f.fd < 0 || !(f.revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            bool inPlace = f.fd == child.out[0] && outputBytes < outputLimit;
            ssize_t n =
                inPlace ? ::read(f.fd, run.output.data() + outputBytes, outputLimit - outputBytes)
                        : ::read(f.fd, chunk, sizeof chunk);
            if (n <= 0) {
                f.fd = -1;
                --open;
            } else if (inPlace) {
                outputBytes += size_t(n);
            } else if (f.fd == child.out[0]) {
                // beyond the limit: read and left, so that the program is never held up
            } else if (run.errors.size() < errorLimit) {
                run.errors.append(reinterpret_cast<const char*>(chunk),
                                  std::min(errorLimit - run.errors.size(), size_t(n)));
            }
        }
        auto now = std::chrono::steady_clock::now();
        if (waiting && now - lastWait >= waitingPace) {
            lastWait = now;
            waiting();
        }
    }
    run.output.resize(outputBytes);
    int status = child.reap();
    if (WIFEXITED(status))
        run.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    return run;
}

void stopSystemProgram() {
    pid_t pid = runningProgram.exchange(0);
    if (pid <= 0)
        return;
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

void stopSystemProgramFromSignal() {
    pid_t pid = runningProgram.load();
    if (pid > 0)
        ::kill(pid, SIGKILL);
}
