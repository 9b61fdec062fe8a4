// tesseragrapher-headless: the program on the emulated PC, driven by a script (for tests and
// tools). The current directory is the DOS current directory.
#include "ground/quote.h"
#include "hosts/headless/script.h"
#include "hosts/run.h"

#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

int usage() {
    std::fprintf(
        stderr,
        "usage: tesseragrapher-headless [--no-mouse | --mouse-iret | --mouse-dead] [--no-vga]\n"
        "       [--end-screen FILE] [--end-dump FILE] [--end-shot FILE] [--end-report FILE]\n"
        "       SCRIPT\n");
    // The exit status for a wrong command line, the same as for a script that cannot be read.
    return 2;
}

// The options that name a file the run writes at its end.
struct EndFile {
    const char* option;
    // A pointer to member, so that one assignment in main serves each row of the table; a further
    // end file needs a row here and a string in HeadlessOptions.
    std::string HeadlessOptions::*path;
};

constexpr EndFile endFiles[] = {
    {"--end-screen", &HeadlessOptions::endScreen},
    {"--end-dump", &HeadlessOptions::endDump},
    {"--end-shot", &HeadlessOptions::endShot},
    {"--end-report", &HeadlessOptions::endReport},
};

// Matches the whole argument, so "--end-dump=x" is not found and ends in the usage message. Null
// means it is no end-file option.
const EndFile* endFileOption(const std::string& option) {
    for (const EndFile& file : endFiles) {
        if (option == file.option)
            return &file;
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    HeadlessOptions options;
    // A reference to the machine itself: the mouse and VGA settings below must be made before
    // runWithHost starts the program on it.
    Machine& m = machine();
    const char* scriptPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (const EndFile* file = endFileOption(a)) {
            // The next argument is taken as the file name whatever it looks like, even with a
            // leading dash.
            if (i + 1 >= argc)
                return usage();
            options.*(file->path) = argv[++i];
        } else if (a == "--no-mouse")
            m.mouse.configure(MouseSetup::noVector);
        else if (a == "--mouse-iret")
            m.mouse.configure(MouseSetup::iretVector);
        else if (a == "--mouse-dead")
            m.mouse.configure(MouseSetup::deadDriver);
        else if (a == "--no-vga") {
            m.hasVga = false;
            m.noVgaReason = "started with --no-vga";
        } else if (!a.empty() && a[0] == '-') {
            // Reached only after the known options have been tried, so an unknown option, or a
            // lone "-", is refused and not taken for the script.
            return usage();
        } else if (!scriptPath) {
            scriptPath = argv[i];
        } else {
            return usage();
        }
    }
    if (!scriptPath)
        return usage();
    std::ifstream in(scriptPath);
    if (!in) {
        std::fprintf(stderr, "tesseragrapher-headless: cannot read %s: %s\n",
                     quoteName(scriptPath).c_str(), std::strerror(errno));
        return 2;
    }
    // The script is read whole before the run starts, so a file the run writes cannot change the
    // lines still to come.
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ScriptHost host(std::move(lines), options);
    return runWithHost(host);
}
