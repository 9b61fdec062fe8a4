// tesseragrapher-headless: the program on the emulated PC, driven by a script (for tests and
// tools). The current directory is the DOS current directory.
#include "platform/hosts/headless/script.h"
#include "platform/hosts/run.h"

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
    return 2;
}

} // namespace

// The arguments set up the machine and the host before the program starts. Bad arguments and an
// unreadable script both end with status 2, before any of the program has run.
int main(int argc, char** argv) {
    HeadlessOptions options;
    Machine& m = machine();
    const char* scriptPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the argument after an option as its value and moves i past it, so that the loop
        // does not read it again. With "--end-dump out s.txt", i goes from 1 to 2 here and the
        // loop goes on at 3 with the script. False when the option is the last argument.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc)
                return false;
            into = argv[++i];
            return true;
        };
        if (a == "--no-mouse")
            m.mouse.configure(MouseSetup::NoVector);
        else if (a == "--mouse-iret")
            m.mouse.configure(MouseSetup::IretVector);
        else if (a == "--mouse-dead")
            m.mouse.configure(MouseSetup::DeadDriver);
        else if (a == "--no-vga") {
            m.hasVga = false;
            m.noVgaReason = "started with --no-vga";
        } else if (a == "--end-screen") {
            if (!value(options.endScreen))
                return usage();
        } else if (a == "--end-dump") {
            if (!value(options.endDump))
                return usage();
        } else if (a == "--end-shot") {
            if (!value(options.endShot))
                return usage();
        } else if (a == "--end-report") {
            if (!value(options.endReport))
                return usage();
        } else if (!a.empty() && a[0] == '-') {
            // A script whose name begins with a dash ends here too; it has to be given with a
            // path, such as ./-name.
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
        std::fprintf(stderr, "tesseragrapher-headless: cannot read %s: %s\n", scriptPath,
                     std::strerror(errno));
        return 2;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // The machine holds a plain pointer to this host during the run, so the host must live until
    // runWithHost returns.
    ScriptHost host(std::move(lines), options);
    return runWithHost(host);
}
