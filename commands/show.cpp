// tesseragrapher show PICTURE...: pictures on this terminal. An ANSI picture is read as ANSI.SYS
// reads it; any other picture is first made into the ANSI picture that convert would write.
#include "ansiview/file.h"
#include "ansiview/terminal.h"
#include "commands/commands.h"
#include "convert/convert.h"
#include "ground/quote.h"
#include "pictures/pictures.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <getopt.h>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* usage =
    "usage: tesseragrapher show [--colors 24|16] [--half | --no-half] PICTURE...\n";
constexpr const char* help =
    "Shows pictures in this terminal. An ANSI picture is shown as an ANSI.SYS screen shows it:\n"
    "code page 437 characters, the VGA's 16 colours, cursor codes, and the SAUCE record's width\n"
    "and flags (the record itself is not shown). Any other picture the readers take (GIF, PNG,\n"
    "JPEG, WebP, BMP, TIFF) is converted in memory as `tesseragrapher convert` converts it, and\n"
    "that ANSI picture is shown.\n"
    "\n"
    "  --colors 24   24-bit colour with the VGA's own levels (the default; --colours too)\n"
    "  --colors 16   the terminal's 16 colours, for terminals without 24-bit colour\n"
    "  --half        two lines of the picture in each terminal row, each cell in the colour its\n"
    "                shade shows, so that the 8 x 8 cells of a 50-line picture stay square; the\n"
    "                default for a picture in the 8 x 8 font (a 50-line one, or one its SAUCE\n"
    "                record puts in that font) in 24-bit colour, where the terminal has a row\n"
    "                for each two lines and one more\n"
    "  --no-half     one terminal row for each line of the picture\n"
    "  -h, --help    this text\n"
    "  --version     the version\n";

struct TerminalSize {
    int columns = 0, rows = 0; // 0 when standard output is no terminal
};

TerminalSize terminalSize() {
    winsize size{};
    if (!isatty(STDOUT_FILENO) || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0)
        return {};
    return {size.ws_col, size.ws_row};
}

enum class Halves { asFits, always, never };

struct ShowOptions {
    TerminalColours colours = TerminalColours::rgb;
    Halves halves = Halves::asFits;
};

bool writeAll(std::string_view bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
}

// A file that a reader knows by its first bytes is a picture to convert; anything else is
// taken for ANSI text, which has no signature.
bool isPictureFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false; // readWholeFile says why
    std::uint8_t start[32];
    std::size_t got = std::fread(start, 1, sizeof start, file);
    std::fclose(file);
    return pictures::formatOf(start, got) != pictures::Format::unknown;
}

bool readPicture(const std::string& path, std::string& bytes, std::string& why) {
    if (isPictureFile(path))
        return convert::ansiPictureOf(path, convert::View{}, bytes, why);
    return readWholeFile(path, bytes, why);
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

int showFile(const std::string& path, const ShowOptions& options) {
    std::string bytes, why;
    if (!readPicture(path, bytes, why)) {
        std::fprintf(stderr, "%s\n", fileMessage(programName, path, why).c_str());
        return 1;
    }
    AnsiPicture picture = readAnsiPicture(bytes);
    bytes = std::string();
    TerminalSize terminal = terminalSize();
    if (terminal.columns > 0 && picture.usedColumns > terminal.columns) {
        std::fprintf(stderr,
                     "tesseragrapher: %s: the picture is %d columns wide and the terminal %d: "
                     "widen the terminal to see it\n",
                     quoteName(path).c_str(), picture.usedColumns, terminal.columns);
        return 1;
    }
    TerminalStyle style{options.colours, useHalves(picture, options, terminal)};
    // A row at a time: what is held follows the width of the picture, not its length.
    std::string row;
    for (int r = 0; r < terminalRows(picture, style.halves); ++r) {
        row.clear();
        appendTerminalRow(picture, style, r, row);
        if (!writeAll(row))
            break;
    }
    if (std::ferror(stdout) || std::fflush(stdout) != 0) {
        std::perror("tesseragrapher: standard output");
        return 1;
    }
    return 0;
}

enum LongOnly { colorsOption = 256, halfOption, noHalfOption, versionOption };

constexpr option longOptions[] = {
    {"colors", required_argument, nullptr, colorsOption},
    {"colours", required_argument, nullptr, colorsOption},
    {"half", no_argument, nullptr, halfOption},
    {"no-half", no_argument, nullptr, noHalfOption},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, versionOption},
    {nullptr, 0, nullptr, 0},
};

int usageError(const std::string& what) {
    std::fprintf(stderr, "tesseragrapher: show: %s\n%s", what.c_str(), usage);
    return 2;
}

} // namespace

int runShow(int argc, char** argv) {
    ShowOptions options;
    opterr = 0;
    optind = 0; // a full start: getopt keeps its place between calls
    for (;;) {
        int c = getopt_long(argc, argv, ":h", longOptions, nullptr);
        if (c == -1)
            break;
        switch (c) {
        case colorsOption: {
            std::string_view depth = optarg;
            if (depth != "24" && depth != "16")
                return usageError("--colors takes 24 or 16");
            options.colours = depth == "16" ? TerminalColours::sixteen : TerminalColours::rgb;
            break;
        }
        case halfOption:
            options.halves = Halves::always;
            break;
        case noHalfOption:
            options.halves = Halves::never;
            break;
        case 'h':
            std::fputs(usage, stdout);
            std::fputs(help, stdout);
            return 0;
        case versionOption:
            std::printf("tesseragrapher show %s\n", programVersion);
            return 0;
        case ':':
            return usageError(std::string("option '") + argv[optind - 1] + "' needs an argument");
        default:
            if (optopt != 0 && optopt < 256)
                return usageError(std::string("unknown option -") + char(optopt));
            return usageError(std::string("unknown option ") + argv[optind - 1]);
        }
    }
    if (optind >= argc) {
        std::fputs(usage, stderr);
        return 2;
    }
    int status = 0;
    for (int i = optind; i < argc; ++i)
        if (showFile(argv[i], options) != 0)
            status = 1;
    return status;
}
