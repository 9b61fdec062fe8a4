// tesseragrapher: the program on the emulated PC, shown in a window. The current directory is
// the DOS current directory. With no display to open a window on, it runs in the terminal it
// was started in; with neither, the PC has no adapter for the 256-colour mode: the program says
// so, and the screen is printed to the terminal. --host=window or --host=terminal chooses.
//
// A first argument naming a command (tesseragrapher convert ...) runs that command instead of
// the interactive program.
#include "commands/commands.h"
#include "convert/command.h"
#include "hosts/no_window.h"
#include "hosts/run.h"
#include "hosts/terminal/terminal.h"
#include "hosts/window_module.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#if defined(__SANITIZE_ADDRESS__)
// SDL (in the window module) opens a D-Bus connection that it never closes; the sanitizer
// build reports only ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
#endif

namespace {

// The commands beside the interactive program: each takes the arguments after its name and
// returns the exit status.
struct Command {
    std::string_view name;
    int (*run)(int argc, char** argv);
};
constexpr Command commands[] = {
    {"convert", convert::runConvert},
    {"show", runShow},     // ANSI pictures on this terminal
    {"render", runRender}, // an ANSI picture as a PNG
};

const Command* findCommand(std::string_view name) {
    for (const Command& command : commands)
        if (command.name == name)
            return &command;
    return nullptr;
}

int runInteractive(int argc, char** argv) {
    std::string chosen = argc == 2 ? argv[1] : "";
    if (argc > 2 || !(chosen.empty() || chosen == "--host=window" || chosen == "--host=terminal")) {
        std::fprintf(stderr, "usage: tesseragrapher [--host=window | --host=terminal]\n");
        return 2;
    }
    Machine& m = machine();
    std::string why, noTerminal;
    if (chosen == "--host=terminal") {
        if (terminalUsable(noTerminal))
            return runTerminalHost();
        m.hasVga = false;
        m.noVgaReason = noTerminal;
    } else if (std::unique_ptr<Host> window = openWindowHost(why)) {
        // After a failure the process ends as after a regular end (endProgram), with SDL as it
        // stands: tearing it down would race its last requests against the window the X server
        // is closing, an X error that would end the process with status 1.
        std::exit(runWithHost(*window));
    } else {
        if (chosen.empty() && terminalUsable(noTerminal))
            return runTerminalHost();
        m.hasVga = false;
        m.noVgaReason = chosen.empty() ? why + ", and " + noTerminal : why;
    }
    NoWindowHost host;
    return runWithHost(host);
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2)
        if (const Command* command = findCommand(argv[1]))
            return command->run(argc - 1, argv + 1);
    return runInteractive(argc, argv);
}
