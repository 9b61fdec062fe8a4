// tesseragrapher show FILE.ANS...: ANSI pictures on this terminal, read as ANSI.SYS reads them.
#include "ansiview/file.h"
#include "ansiview/terminal.h"
#include "commands/commands.h"
#include "ground/quote.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* usage = "usage: tesseragrapher show [--colors 24|16] FILE.ANS...\n";
constexpr const char* help =
    "Shows ANSI pictures in this terminal as an ANSI.SYS screen shows them: code page 437\n"
    "characters, the VGA's 16 colours, cursor codes, and the SAUCE record's width and flags\n"
    "(the record itself is not shown).\n"
    "\n"
    "  --colors 24   24-bit colour with the VGA's own levels (the default)\n"
    "  --colors 16   the terminal's 16 colours, for terminals without 24-bit colour\n"
    "  --help        this text\n"
    "  --version     the version\n";

// The terminal's width, or 0 when standard output is no terminal (a pipe or a file takes any
// width).
int terminalColumns() {
    winsize size{};
    if (!isatty(STDOUT_FILENO) || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0)
        return 0;
    return size.ws_col;
}

bool writeAll(std::string_view bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() &&
           std::fflush(stdout) == 0;
}

int showFile(const std::string& path, TerminalColours colours) {
    std::string bytes, why;
    if (!readWholeFile(path, bytes, why)) {
        std::fprintf(stderr, "%s\n", fileMessage(programName, path, why).c_str());
        return 1;
    }
    AnsiPicture picture = readAnsiPicture(bytes);
    int columns = terminalColumns();
    if (columns > 0 && picture.usedColumns > columns) {
        std::fprintf(stderr,
                     "tesseragrapher: %s: the picture is %d columns wide and the terminal %d: "
                     "widen the terminal to see it\n",
                     quoteName(path).c_str(), picture.usedColumns, columns);
        return 1;
    }
    if (!writeAll(terminalText(picture, colours))) {
        std::perror("tesseragrapher: standard output");
        return 1;
    }
    return 0;
}

} // namespace

int runShow(int argc, char** argv) {
    TerminalColours colours = TerminalColours::rgb;
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string_view depth;
        bool depthGiven = false;
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            files.emplace_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help") {
            std::fputs(usage, stdout);
            std::fputs(help, stdout);
            return 0;
        } else if (arg == "--version") {
            std::printf("tesseragrapher show %s\n", programVersion);
            return 0;
        } else if (arg == "--colors" && i + 1 < argc) {
            depth = argv[++i], depthGiven = true;
        } else if (arg.starts_with("--colors=")) {
            depth = arg.substr(9), depthGiven = true;
        } else {
            std::fprintf(stderr, "tesseragrapher: show: unknown option %s\n%s", argv[i], usage);
            return 2;
        }
        if (depthGiven) {
            if (depth != "24" && depth != "16") {
                std::fprintf(stderr, "tesseragrapher: show: --colors takes 24 or 16\n%s", usage);
                return 2;
            }
            colours = depth == "16" ? TerminalColours::sixteen : TerminalColours::rgb;
        }
    }
    if (files.empty()) {
        std::fputs(usage, stderr);
        return 2;
    }
    int status = 0;
    for (const std::string& file : files)
        if (showFile(file, colours) != 0)
            status = 1;
    return status;
}
