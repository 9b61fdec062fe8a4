/*
 * Turns an ending signal into a stored number and a byte in a pipe, so that a polling loop can act
 * on it outside the handler. catchStopSignals sets this up, and forkWithStartingSignals undoes it
 * in the child.
 */
#include "convert/stop_signals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

volatile std::sig_atomic_t caught = 0;
int wakeRead = -1, wakeWrite = -1;

// The pipe does not block, so a full one cannot stall the handler, and it is readable already.
// errno is put back for the code that was interrupted.
void noteStop(int signal) {
    if (caught == 0)
        caught = signal;
    int saved = errno;
    char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeWrite, &byte, 1);
    errno = saved;
}

sigset_t endingSet() {
    sigset_t ending;
    sigemptyset(&ending);
    for (int s : endingSignals)
        sigaddset(&ending, s);
    return ending;
}

} // namespace

bool ignoredFromTheStart(int signal) {
    struct sigaction now {};
    return ::sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

bool catchStopSignals() {
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    // Both ends are stored before a handler is installed, as noteStop writes to wakeWrite.
    wakeRead = wake[0];
    wakeWrite = wake[1];
    struct sigaction action {};
    action.sa_handler = noteStop;
    sigemptyset(&action.sa_mask);
    for (int s : endingSignals)
        if (!ignoredFromTheStart(s))
            ::sigaction(s, &action, nullptr);
    // Over the limit on file sizes a write fails with EFBIG, reported as a full disk is.
    std::signal(SIGXFSZ, SIG_IGN);
    return true;
}

int stopSignal() {
    return caught;
}

int stopWakeDescriptor() {
    return wakeRead;
}

// Without the block, a signal reaching the child early would run noteStop there and wake the
// parent through the shared pipe.
pid_t forkWithStartingSignals() {
    sigset_t ending = endingSet(), before;
    ::sigprocmask(SIG_BLOCK, &ending, &before);
    pid_t pid = ::fork();
    if (pid == 0) {
        if (wakeRead >= 0) {
            ::close(wakeRead);
            ::close(wakeWrite);
            wakeRead = wakeWrite = -1;
        }
        for (int s : endingSignals)
            if (!ignoredFromTheStart(s))
                std::signal(s, SIG_DFL);
    }
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    return pid;
}

// A blocked signal would only stay pending after raise, hence the unblocking. Should the process
// survive, it exits with 128 plus the number, 130 for SIGINT.
void endBySignal(int signal) {
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
    ::_exit(128 + signal);
}
