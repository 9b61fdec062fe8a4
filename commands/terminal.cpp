#include "commands/terminal.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// How long the terminal may take to answer the questions about what it can show.
constexpr int answerWaitMs = 500;

} // namespace

TerminalWindow standardOutputSize() {
    winsize size{};
    if (!isatty(STDOUT_FILENO) || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0)
        return {};
    return {size.ws_col, size.ws_row, size.ws_xpixel, size.ws_ypixel};
}

// The terminal's echo is off while it answers, and the signals that would end the program then
// wait until the terminal is as it was.
PixelTerminal askTerminal(TerminalWindow size) {
    AbilityQuestions questions =
        abilityQuestions(std::getenv("TERM"), std::getenv("TMUX") != nullptr);
    int tty = questions.ask ? ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    termios saved{};
    if (tty < 0 || tcgetattr(tty, &saved) != 0) {
        if (tty >= 0)
            ::close(tty);
        return {};
    }
    sigset_t held, before;
    sigemptyset(&held);
    for (int signal : {SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGTSTP})
        sigaddset(&held, signal);
    sigprocmask(SIG_BLOCK, &held, &before);
    termios quiet = saved;
    quiet.c_lflag &= ~tcflag_t(ICANON | ECHO);
    quiet.c_cc[VMIN] = 0;
    quiet.c_cc[VTIME] = 0;
    TerminalAbilities abilities;
    if (tcsetattr(tty, TCSANOW, &quiet) == 0) {
        std::string queries = abilityQueries(questions.askKitty), answers;
        bool asked = ::write(tty, queries.data(), queries.size()) == ssize_t(queries.size());
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(answerWaitMs);
        while (asked) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd in{tty, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&in, 1, int(left.count())) <= 0)
                break;
            char buffer[512];
            ssize_t got = ::read(tty, buffer, sizeof buffer);
            if (got <= 0)
                break;
            answers.append(buffer, size_t(got));
            abilities = {};
            if (noteAnswers(answers, abilities))
                break;
        }
        tcsetattr(tty, TCSANOW, &saved);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    ::close(tty);
    if (abilities.cellWidth <= 0 && size.pixelWidth > 0 && size.pixelHeight > 0) {
        abilities.cellWidth = size.pixelWidth / size.columns;
        abilities.cellHeight = size.pixelHeight / size.rows;
    }
    return {choosePixels(abilities), abilities.cellWidth, abilities.cellHeight};
}

TerminalColours environmentColours(const char* term, const char* colorterm, const char* noColor) {
    if (noColor != nullptr && *noColor != '\0')
        return TerminalColours::none;
    // COLORTERM is said by a terminal of 24-bit colour (and passed on by ssh and tmux), above
    // whatever TERM a program further down was given.
    std::string_view name = term == nullptr ? "" : term;
    std::string_view depth = colorterm == nullptr ? "" : colorterm;
    if (depth == "truecolor" || depth == "24bit" || name.ends_with("-direct"))
        return TerminalColours::rgb;
    // vt52, vt100, vt220: terminals of text without colour (TERM names them for emulations too).
    if (name.empty() || name == "dumb" || name == "unknown" || name.starts_with("vt"))
        return TerminalColours::none;
    if (name.find("256color") != std::string_view::npos)
        return TerminalColours::palette256;
    return TerminalColours::sixteen;
}
