/*
 * Switches the terminal to raw keys and the alternate screen for a session, and back again.
 * startTerminalSession saves the modes, installs the signal handlers and sets `active`;
 * endTerminalSession clears it and undoes the changes, whether called by the program, at exit or
 * from a fatal signal. The handlers for resizing and resuming only leave flags, which takeResized
 * and takeResumed hand on and clear. Input is read by polling, and output is written straight to
 * the descriptor.
 */
#include "hosts/terminal/tty.h"

#include "platform/machine/runner.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

constexpr int inFd = 0, outFd = 1;

// The alternate screen (the user's screen comes back as it was), no line wrap, no cursor, and
// mouse reports of buttons and motion in the SGR form.
constexpr char enterSequence[] =
    "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
// Undoes enterSequence in reverse order, and also resets colours and the scroll region, which
// painting may have changed.
constexpr char leaveSequence[] =
    "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[0m\x1b[r\x1b[?7h\x1b[?25h\x1b[?1049l";

// Filled by startTerminalSession before `active` is set; both rawModes and giveBack start from it.
struct termios savedModes;
volatile sig_atomic_t active = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t resumed = 0;
// While the session runs, standard error goes into a memory file, shown when it ends.
int realStderr = -1;
int keptStderr = -1;

constexpr int fatalSignals[] = {SIGSEGV, SIGBUS,  SIGFPE, SIGILL,  SIGABRT, SIGTERM,
                                SIGHUP,  SIGQUIT, SIGINT, SIGXCPU, SIGXFSZ};
// What was installed before, indexed by signal number, for onFatal to put back. Linux numbers its
// signals 1 to 64.
struct sigaction previous[65];

// Writes everything despite short writes and interruptions; a full non-blocking terminal is waited
// for in steps of 100 ms.
void writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n > 0) {
            data += n;
            size -= size_t(n);
        } else if (n < 0 && errno == EAGAIN) {
            struct pollfd p = {fd, POLLOUT, 0};
            ::poll(&p, 1, 100);
        } else if (!(n < 0 && errno == EINTR)) {
            return; // the terminal is gone: nothing more can be shown
        }
    }
}

void rawModes() {
    struct termios raw = savedModes;
    raw.c_iflag &= ~tcflag_t(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
    // Without output processing a line feed no longer returns to column 0, so what is written has
    // to place the cursor itself.
    raw.c_oflag &= ~tcflag_t(OPOST);
    raw.c_cflag |= CS8;
    raw.c_lflag &= ~tcflag_t(ECHO | ICANON | IEXTEN);
    // Ctrl+C and Ctrl+\ are the program's keys; Ctrl+Z still stops the job.
    raw.c_lflag |= ISIG;
    raw.c_cc[VINTR] = _POSIX_VDISABLE;
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    // With both at 0, read returns at once, giving 0 bytes when nothing was typed; the waiting is
    // done by poll in readTerminal.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(inFd, TCSANOW, &raw);
}

void takeOver() {
    rawModes();
    writeAll(outFd, enterSequence, sizeof enterSequence - 1);
}

void giveBack() {
    // The sequence goes out before the modes change, and TCSADRAIN waits until it has been sent.
    writeAll(outFd, leaveSequence, sizeof leaveSequence - 1);
    ::tcsetattr(inFd, TCSADRAIN, &savedModes);
}

void onResize(int) {
    resized = 1;
}

void onContinue(int) {
    resumed = 1;
}

// Ctrl+Z: the terminal goes back to the shell while the job is stopped, and is taken over
// again when it goes on.
void onStop(int) {
    // The handler can interrupt code that is about to look at errno, and the calls below may
    // change it.
    int savedErrno = errno;
    if (active)
        giveBack();
    struct sigaction stop = {};
    stop.sa_handler = SIG_DFL;
    ::sigaction(SIGTSTP, &stop, nullptr);
    // SIGTSTP is blocked while its own handler runs. Unblocked and with the default action back,
    // the raise stops the process right here, and the lines after it run once the job continues.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(SIGTSTP);
    // Going on.
    struct sigaction again = {};
    again.sa_handler = onStop;
    sigemptyset(&again.sa_mask);
    ::sigaction(SIGTSTP, &again, nullptr);
    if (active)
        takeOver();
    resumed = 1;
    errno = savedErrno;
}

// A crash or a signal that ends the program: the terminal first, then what the signal does.
void onFatal(int signal) {
    stopSystemProgramFromSignal();
    // Ending the session clears `active`, so the atExit call that may follow does not repeat it.
    // The raised signal stays blocked until this handler returns, then meets the earlier action,
    // so the exit status still tells of the signal.
    endTerminalSession();
    ::sigaction(signal, &previous[signal], nullptr);
    ::raise(signal);
}

void atExit() {
    endTerminalSession();
}

void handle(int signal, void (*handler)(int), int flags) {
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, &previous[signal]);
}

void keepStderr() {
    // Standard error sent to a file or pipe cannot disturb the screen and is left alone.
    if (!::isatty(2))
        return;
    int memory = ::memfd_create("tesseragrapher-messages", MFD_CLOEXEC);
    if (memory < 0)
        return;
    // A duplicate numbered 3 or higher, kept so that descriptor 2 can be pointed back at the
    // terminal.
    realStderr = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
    if (realStderr < 0) {
        ::close(memory);
        return;
    }
    ::dup2(memory, 2);
    keptStderr = memory;
}

void showKeptStderr() {
    if (keptStderr < 0)
        return;
    ::dup2(realStderr, 2);
    char buffer[4096];
    off_t at = 0;
    for (;;) {
        // pread takes its own offset because the descriptor shares its file position with the old
        // descriptor 2, which stands at the end of what was written.
        ssize_t n = ::pread(keptStderr, buffer, sizeof buffer, at);
        if (n <= 0)
            break;
        writeAll(2, buffer, size_t(n));
        at += n;
    }
    ::close(keptStderr);
    ::close(realStderr);
    keptStderr = realStderr = -1;
}

} // namespace

bool terminalUsable(std::string& whyNot) {
    if (!::isatty(inFd)) {
        whyNot = "standard input is not a terminal";
        return false;
    }
    if (!::isatty(outFd)) {
        whyNot = "standard output is not a terminal";
        return false;
    }
    // Two descriptors can both be terminals and yet different ones; the device numbers tell them
    // apart.
    struct stat in, out;
    if (::fstat(inFd, &in) != 0 || ::fstat(outFd, &out) != 0 || in.st_rdev != out.st_rdev) {
        whyNot = "standard input and output are not the same terminal";
        return false;
    }
    const char* term = std::getenv("TERM");
    if (term && std::string_view(term) == "dumb") {
        whyNot = "the terminal cannot place text (TERM=dumb)";
        return false;
    }
    return true;
}

bool startTerminalSession(std::string& why) {
    // Done first, so a failure returns with nothing changed.
    if (::tcgetattr(inFd, &savedModes) != 0) {
        why = "the terminal's modes cannot be read";
        return false;
    }
    // A later session in the same process must not register the exit function again.
    static bool registered = false;
    if (!registered) {
        std::atexit(atExit);
#if defined(__SANITIZE_ADDRESS__)
        __sanitizer_set_death_callback(atExit);
#endif
        registered = true;
    }
    // Handlers are in place before the terminal changes, so a signal halfway through takeOver
    // still gives it back.
    for (int signal : fatalSignals)
        handle(signal, onFatal, 0);
    handle(SIGWINCH, onResize, SA_RESTART);
    handle(SIGCONT, onContinue, SA_RESTART);
    handle(SIGTSTP, onStop, SA_RESTART);
    keepStderr();
    // Set before takeOver, since the handlers restore the terminal only while this is 1.
    active = 1;
    takeOver();
    return true;
}

void endTerminalSession(std::string_view farewell) {
    if (!active) {
        writeAll(outFd, farewell.data(), farewell.size());
        return;
    }
    // Cleared first, so that a Ctrl+Z arriving during the rest does not take the terminal over
    // again.
    active = 0;
    giveBack();
    writeAll(outFd, farewell.data(), farewell.size());
    showKeptStderr();
}

void writeTerminal(std::string_view bytes) {
    writeAll(outFd, bytes.data(), bytes.size());
}

TerminalInput readTerminal(std::string& into, int timeoutMs) {
    struct pollfd p = {inFd, POLLIN, 0};
    int ready = ::poll(&p, 1, timeoutMs);
    // A signal such as a resize also ends the wait early, with -1, and counts as nothing; the
    // caller can then look at the flags.
    if (ready <= 0)
        return TerminalInput::nothing;
    // Input is tested before a hang-up, so bytes that arrived ahead of it are still read.
    if (!(p.revents & POLLIN))
        return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) ? TerminalInput::gone
                                                            : TerminalInput::nothing;
    char buffer[4096];
    ssize_t n = ::read(inFd, buffer, sizeof buffer);
    if (n < 0)
        return errno == EINTR || errno == EAGAIN ? TerminalInput::nothing : TerminalInput::gone;
    if (n == 0)
        return (p.revents & POLLHUP) ? TerminalInput::gone : TerminalInput::nothing;
    into.append(buffer, size_t(n));
    return TerminalInput::some;
}

TerminalSize terminalSize() {
    TerminalSize size;
    struct winsize w = {};
    // A failed call or a size of zero keeps the default of 80 x 24.
    if (::ioctl(outFd, TIOCGWINSZ, &w) == 0 && w.ws_col > 0 && w.ws_row > 0) {
        size.columns = w.ws_col;
        size.rows = w.ws_row;
        size.pixelWidth = w.ws_xpixel;
        size.pixelHeight = w.ws_ypixel;
    }
    return size;
}

bool takeResized() {
    bool was = resized != 0;
    resized = 0;
    return was;
}

bool takeResumed() {
    bool was = resumed != 0;
    resumed = 0;
    if (was && active)
        takeOver(); // a stop from outside (SIGSTOP) may have left the shell's modes
    return was;
}
