// tesseragrapher show PICTURE...: pictures on this terminal. An ANSI picture is read as ANSI.SYS
// reads it; any other picture is first made into the ANSI picture that convert would write.
#include "ansiview/file.h"
#include "ansiview/render.h"
#include "ansiview/terminal.h"
#include "commands/commands.h"
#include "convert/convert.h"
#include "ground/command_line.h"
#include "ground/quote.h"
#include "ground/safe_file.h"
#include "ground/standard_input.h"
#include "ground/terminal_pixels.h"
#include "library/load.h"
#include "pictures/pictures.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <getopt.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* help =
    "Usage: tesseragrapher show [OPTION]... PICTURE...\n"
    "Show pictures in this terminal. An ANSI picture is shown as an ANSI.SYS screen shows it:\n"
    "code page 437 characters, the VGA's 16 colours, cursor codes, and the SAUCE record's width\n"
    "and flags (the record itself is not shown). Any other picture the readers take (GIF, PNG,\n"
    "JPEG, WebP, BMP, TIFF) is converted in memory as `tesseragrapher convert` converts it, and\n"
    "that ANSI picture is shown. A PICTURE of - is standard input.\n"
    "\n"
    "      --colors=24   24-bit colour with the VGA's own levels (the default; --colours too)\n"
    "      --colors=16   the terminal's 16 colours, for terminals without 24-bit colour\n"
    "      --half        two lines of the picture in each terminal row, each cell in the colour\n"
    "                    its shade shows, so that the 8 x 8 cells of a 50-line picture stay\n"
    "                    square; the default for a picture in the 8 x 8 font (a 50-line one, or\n"
    "                    one its SAUCE record puts in that font) in 24-bit colour, where the\n"
    "                    terminal has a row for each two lines and one more\n"
    "      --no-half     one terminal row for each line of the picture\n"
    "      --pixels      the picture in pixels, as `tesseragrapher render` draws it, where the\n"
    "                    terminal shows pictures (sixel or kitty graphics); as text elsewhere\n"
    "  -h, --help        display this help and exit\n"
    "      --version     output version information and exit\n"
    "\n"
    "Exit status: 0 if every picture was shown, 1 if any could not be, 2 for a bad command\n"
    "line.\n";

// A picture from standard input is held whole, as convert holds one.
constexpr size_t largestPipedPicture = size_t{128} << 20;

struct TerminalSize {
    int columns = 0, rows = 0;           // 0 when standard output is no terminal
    int pixelWidth = 0, pixelHeight = 0; // 0 when the terminal does not say
};

TerminalSize terminalSize() {
    winsize size{};
    if (!isatty(STDOUT_FILENO) || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0)
        return {};
    return {size.ws_col, size.ws_row, size.ws_xpixel, size.ws_ypixel};
}

// How long the terminal may take to answer the questions about what it can show.
constexpr int answerWaitMs = 500;

struct PixelTerminal {
    PixelProtocol protocol = PixelProtocol::none;
    int cellWidth = 0, cellHeight = 0;
};

// Asks the terminal (through /dev/tty, so that standard input may be a picture) what it can
// show. Its echo is off while it answers, and the signals that would end the program then wait
// until the terminal is as it was.
PixelTerminal askTerminal(TerminalSize size) {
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

enum class Halves { asFits, always, never };

struct ShowOptions {
    TerminalColours colours = TerminalColours::rgb;
    Halves halves = Halves::asFits;
    bool pixels = false;
};

// A file that a reader knows by its first bytes is a picture to convert; anything else is
// taken for ANSI text, which has no signature.
bool isPictureFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false; // readWholeFile says why
    uint8_t start[sniffBytes];
    size_t got = std::fread(start, 1, sizeof start, file);
    std::fclose(file);
    PictureKind kind = pictureKindOf(start, got);
    // The readers know a GIF by its first three letters, which a line of text may begin with.
    return kind.format == pictures::Format::gif ? kind.programGif
                                                : kind.format != pictures::Format::unknown;
}

// An ANSI picture file read a block at a time, so that what is held follows the picture's
// cells and not the file's bytes: its SAUCE record first, from its end.
bool readAnsiFile(const std::string& path, AnsiPicture& picture, std::string& why) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat file {};
    if (fd < 0 || ::fstat(fd, &file) != 0 || S_ISDIR(file.st_mode)) {
        why = std::strerror(fd < 0 ? errno : S_ISDIR(file.st_mode) ? EISDIR : errno);
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    if (file.st_size > largestAnsiPicture) {
        ::close(fd);
        why = "too large for an ANSI picture";
        return false;
    }
    size_t size = size_t(file.st_size), tailSize = std::min(size, sauceTailSize);
    std::string tail(tailSize, '\0');
    bool read = ::pread(fd, tail.data(), tailSize, off_t(size - tailSize)) == ssize_t(tailSize);
    Sauce sauce = readSauce(tail);
    sauce.pictureEnd += size - tailSize;
    AnsiPictureReading reading(sauce);
    int error =
        read ? readAll(fd, [&reading](std::string_view block) { return reading.feed(block); })
             : errno;
    ::close(fd);
    if (!read || error != 0) {
        why = std::strerror(error);
        return false;
    }
    picture = reading.finish();
    return true;
}

// A file that can be read once only (a pipe, a device) is read whole, up to the limit of an
// ANSI picture, and held in memory under a name of its own (empty when it could not be).
std::string heldWhole(const std::string& path, std::string& why) {
    struct stat file {};
    if (::stat(path.c_str(), &file) != 0 || S_ISREG(file.st_mode) || S_ISDIR(file.st_mode))
        return path;
    std::string bytes;
    return readWholeFile(path, bytes, why) ? fileInMemory(bytes, why) : std::string();
}

bool readPicture(const std::string& named, AnsiPicture& picture, std::string& why) {
    std::string path = heldWhole(named, why);
    if (path.empty())
        return false;
    if (!isPictureFile(path))
        return readAnsiFile(path, picture, why);
    std::string bytes;
    if (!ansiPictureOf(path, View{}, bytes, why))
        return false;
    picture = readAnsiPicture(bytes);
    return true;
}

// A picture in the 8 x 8 font (a 50-line one) is shown in halves when nothing says otherwise
// and the terminal has a row for each pair of its lines and one for what comes after.
bool useHalves(const AnsiPicture& picture, const ShowOptions& options, TerminalSize terminal) {
    switch (options.halves) {
    case Halves::always:
        return true;
    case Halves::never:
        return false;
    case Halves::asFits:
        break;
    }
    return options.colours == TerminalColours::rgb && picture.lineHeight == 8 &&
           terminal.rows > terminalRows(picture, true);
}

// ESC 7 and ESC 8.
constexpr const char* saveCursor = "\0337";
constexpr const char* restoreCursor = "\0338";

void appendNumber(std::string& out, int n) {
    out += std::to_string(n);
}

// The render's picture in pixels, in bands of a few lines of cells, each drawn where room was
// made for it first (the terminal scrolling as it would for text), so that every terminal
// leaves the cursor in the same place whatever it does with it after a picture, and no more
// than a band is held. The cursor ends at the start of the line below the picture.
bool writePixels(const AnsiPicture& picture, const PixelTerminal& terminal, TerminalSize size) {
    int width = renderWidth(picture), height = renderHeight(picture, false);
    int linesPerBand = std::clamp(size.rows - 1, 1, 8);
    int bandHeight = linesPerBand * terminal.cellHeight;
    std::vector<uint32_t> pixels;
    std::string out;
    for (int top = 0; top < height; top += bandHeight) {
        int rows = std::min(bandHeight, height - top);
        pixels.resize(size_t(width) * size_t(rows));
        for (int y = 0; y < rows; ++y)
            drawPictureRow(picture, top + y, &pixels[size_t(y) * size_t(width)]);
        int lines = (rows + terminal.cellHeight - 1) / terminal.cellHeight;
        out.clear();
        out += '\r';
        out.append(size_t(lines), '\n');
        out += "\x1b[";
        appendNumber(out, lines);
        out += 'A';
        out += saveCursor;
        out += terminal.protocol == PixelProtocol::kitty ? kittyImage(pixels, width, rows, 0)
                                                         : sixelImage(pixels, width, 0, rows);
        out += restoreCursor;
        out += "\x1b[";
        appendNumber(out, lines);
        out += 'B';
        if (!writeAll(STDOUT_FILENO, out))
            return false;
    }
    return true;
}

// `pixels` says how the terminal shows pictures in pixels, where they are asked for and it can.
// `name` is the picture as the command line gives it, `path` where it is read from.
int showFile(const std::string& name, const std::string& path, const ShowOptions& options,
             const PixelTerminal& pixels) {
    AnsiPicture picture;
    std::string why;
    if (!readPicture(path, picture, why)) {
        std::fprintf(stderr, "%s: %s: %s\n", programName, quotePictureName(name).c_str(),
                     why.c_str());
        return exitFailed;
    }
    if (std::string warning = clippedWidthWarning(picture); !warning.empty())
        std::fprintf(stderr, "%s\n", fileMessage(programName, name, warning).c_str());
    TerminalSize terminal = terminalSize();
    if (terminal.columns > 0 && picture.usedColumns > terminal.columns) {
        std::fprintf(stderr,
                     "tesseragrapher: %s: the picture is %d columns wide and the terminal %d: "
                     "widen the terminal to see it\n",
                     quotePictureName(name).c_str(), picture.usedColumns, terminal.columns);
        return 1;
    }
    if (pixels.protocol != PixelProtocol::none) {
        int across = terminal.columns * pixels.cellWidth;
        if (renderWidth(picture) > across) {
            std::fprintf(stderr,
                         "tesseragrapher: %s: the picture is %d pixels wide and the terminal %d: "
                         "widen the terminal to see it\n",
                         quotePictureName(name).c_str(), renderWidth(picture), across);
            return 1;
        }
        if (!writePixels(picture, pixels, terminal) || std::fflush(stdout) != 0) {
            std::perror("tesseragrapher: standard output");
            return 1;
        }
        return 0;
    }
    TerminalStyle style{options.colours, useHalves(picture, options, terminal)};
    // A row at a time: what is held follows the width of the picture, not its length.
    std::string row;
    for (int r = 0; r < terminalRows(picture, style.halves); ++r) {
        row.clear();
        appendTerminalRow(picture, style, r, row);
        if (!writeAll(STDOUT_FILENO, row)) {
            std::perror("tesseragrapher: standard output");
            return 1;
        }
    }
    return 0;
}

enum LongOnly { colorsOption = 256, halfOption, noHalfOption, pixelsOption };

constexpr option longOptions[] = {
    {"colors", required_argument, nullptr, colorsOption},
    {"colours", required_argument, nullptr, colorsOption},
    {"half", no_argument, nullptr, halfOption},
    {"no-half", no_argument, nullptr, noHalfOption},
    {"pixels", no_argument, nullptr, pixelsOption},
    {nullptr, 0, nullptr, 0},
};
constexpr CommandOptions showOptions{"show", "", longOptions};

} // namespace

int runShow(int argc, char** argv) {
    ShowOptions options;
    OptionReader reader(showOptions, argc, argv);
    for (OptionReader::Step step; (step = reader.next()) != OptionReader::Step::operands;) {
        if (int status = reader.answer(step, help); status >= 0)
            return status;
        switch (reader.id()) {
        case colorsOption: {
            std::string_view depth = reader.value();
            if (depth != "24" && depth != "16")
                return usageError("show", invalidArgument("--colors", depth, "24 or 16"));
            options.colours = depth == "16" ? TerminalColours::sixteen : TerminalColours::rgb;
            break;
        }
        case halfOption:
            options.halves = Halves::always;
            break;
        case noHalfOption:
            options.halves = Halves::never;
            break;
        case pixelsOption:
            options.pixels = true;
            break;
        }
    }
    std::vector<std::string> pictures = reader.operands();
    if (pictures.empty())
        return usageError("show", "no picture given");
    // Standard input is read once, whole, and shown wherever - is named.
    std::string standardInput;
    if (std::find(pictures.begin(), pictures.end(), standardInputName) != pictures.end()) {
        std::string why;
        standardInput = standardInputAsFile(largestPipedPicture, why);
        if (standardInput.empty()) {
            std::fprintf(stderr, "%s: %s: %s\n", programName,
                         quotePictureName(standardInputName).c_str(), why.c_str());
            return exitFailed;
        }
    }
    PixelTerminal pixels;
    if (options.pixels) {
        TerminalSize terminal = terminalSize();
        if (terminal.columns > 0)
            pixels = askTerminal(terminal);
        if (pixels.protocol == PixelProtocol::none)
            std::fprintf(stderr, "tesseragrapher: show: %s: the pictures are shown as text\n",
                         terminal.columns > 0
                             ? "this terminal shows no pictures in pixels (sixel or kitty graphics)"
                             : "standard output is no terminal");
    }
    int status = exitDone;
    for (const std::string& picture : pictures)
        if (showFile(picture, picture == standardInputName ? standardInput : picture, options,
                     pixels) != 0)
            status = exitFailed;
    return status;
}
