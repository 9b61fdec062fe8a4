// tesseragrapher: the program on the emulated PC, shown in a window. The current directory is
// the DOS current directory. With no display to open a window on, it runs in the terminal it
// was started in; with neither, it does not start: there is nothing to show it on, and the
// user is told what to do instead. --host=window or --host=terminal chooses.
//
// A first argument naming a command (tesseragrapher convert ...) runs that command instead of
// the interactive program.
#include "commands/commands.h"
#include "convert/command.h"
#include "ground/command_line.h"
#include "ground/quote.h"
#include "hosts/no_window.h"
#include "hosts/run.h"
#include "hosts/terminal/terminal.h"
#include "hosts/window_module.h"
#include "library/load.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <sys/stat.h>
#include <vector>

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
    const char* summary; // one line of the program's help
};
constexpr Command commands[] = {
    {"convert", runConvert,
     "turn pictures into ANSI pictures, as the interactive program saves them"},
    {"show", runShow, "show ANSI pictures, or any picture as convert makes it, in this terminal"},
    {"render", runRender, "draw an ANSI picture into a PNG, as a VGA text screen shows it"},
};

const Command* findCommand(std::string_view name) {
    for (const Command& command : commands)
        if (command.name == name)
            return &command;
    return nullptr;
}

std::string programHelp() {
    std::string text =
        "Usage: tesseragrapher [--host=window | --host=terminal]\n"
        "       tesseragrapher COMMAND [OPTION]... [FILE]...\n"
        "Turn pictures into ANSI text pictures: 79 cells of CP437 blocks in the VGA's 16\n"
        "colours.\n"
        "\n"
        "Without a COMMAND, the interactive program starts: it opens GIF pictures of the\n"
        "current directory, typed at its prompt, and saves what its preview shows.\n"
        "      --host=window    in a window (the default where there is a display)\n"
        "      --host=terminal  in this terminal (the default without a display)\n"
        "\n"
        "Commands:\n";
    for (const Command& command : commands) {
        std::string name(command.name);
        text += "  " + name + std::string(10 - name.size(), ' ') + command.summary + "\n";
    }
    text += "  help      the help of a command: tesseragrapher help COMMAND\n"
            "\n"
            "  -h, --help     display this help and exit\n"
            "      --version  output version information and exit\n"
            "\n"
            "Run 'tesseragrapher COMMAND --help' for the options of a command.\n";
    return text;
}

int printProgramHelp() {
    return printHelp(programHelp());
}

// tesseragrapher help [COMMAND]
int runHelp(int argc, char** argv) {
    if (argc < 2)
        return printProgramHelp();
    if (argc > 2)
        return usageError("", "help takes one command at a time");
    if (std::string_view(argv[1]) == "help")
        return printProgramHelp();
    const Command* command = findCommand(argv[1]);
    if (command == nullptr)
        return usageError("", "help: no command is called " + quoteName(argv[1]));
    char helpOption[] = "--help";
    char* helpArgv[] = {argv[1], helpOption, nullptr};
    return command->run(2, helpArgv);
}

// Whether the file begins as a GIF does; a file that cannot be read is judged by its name.
bool looksLikeGif(const std::string& path) {
    uint8_t start[sniffBytes] = {};
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        size_t got = std::fread(start, 1, sizeof start, file);
        std::fclose(file);
        // The interactive program's decoder takes any GIF signature.
        return got >= 6 && pictureKindOf(start, got).format == pictures::Format::gif;
    }
    std::string_view name = path;
    return name.size() > 4 && (name.ends_with(".gif") || name.ends_with(".GIF"));
}

// The interactive program takes no picture on its command line (it asks for one): a name
// given there is answered with the commands that would do what was meant.
int pictureGiven(const std::string& picture) {
    std::string quoted = quoteName(picture);
    size_t slash = picture.find_last_of('/');
    std::string text = std::string(programName) + ": " + quoted +
                       ": the interactive program asks for its picture at its prompt\n"
                       "To make an ANSI picture of it:\n"
                       "  tesseragrapher convert " +
                       quoted + "\n";
    if (looksLikeGif(picture)) {
        text += "To open it in the interactive program, type " +
                quoteName(slash == std::string::npos ? picture : picture.substr(slash + 1)) +
                " at the prompt of:\n  ";
        if (slash != std::string::npos)
            text += "cd " + quoteName(picture.substr(0, slash + 1)) + " && ";
        text += "tesseragrapher\n";
    } else {
        text += "The interactive program opens GIF pictures; to make one of it that it opens:\n"
                "  tesseragrapher convert --to-gif " +
                quoted + "\n";
    }
    text += "Try 'tesseragrapher --help' for more information.\n";
    std::fputs(text.c_str(), stderr);
    return exitUsage;
}

// The window host, or the terminal host, or neither: the choice of --host.
enum class HostChoice { any, window, terminal };

// Nothing to show the program on: said before it starts, in a user's words, with the ways
// that do work. `why` says what was tried.
int noHost(HostChoice choice, const std::string& why) {
    const char* missing = choice == HostChoice::window     ? "no window can be opened"
                          : choice == HostChoice::terminal ? "there is no terminal to run in"
                                                           : "there is no display or terminal "
                                                             "to run on";
    const char* instead = choice == HostChoice::window
                              ? "  set DISPLAY to a display (an X or Wayland session),\n"
                                "  or run it in a terminal: tesseragrapher --host=terminal\n"
                              : "  run it in a terminal, or where DISPLAY names a display (an X "
                                "or Wayland session)\n";
    std::fprintf(stderr,
                 "%s: %s: %s\n"
                 "The interactive program is shown in a window or in a terminal. Instead:\n"
                 "%s"
                 "  or make ANSI pictures without it: tesseragrapher convert PICTURE...\n",
                 programName, missing, why.c_str(), instead);
    return exitFailed;
}

int startProgram(HostChoice choice) {
    std::string why, noTerminal;
    if (choice == HostChoice::terminal) {
        if (terminalUsable(noTerminal))
            return runTerminalHost();
        return noHost(choice, noTerminal);
    }
    if (std::unique_ptr<Host> window = openWindowHost(why)) {
        // After a failure the process ends as after a regular end (endProgram), with SDL as it
        // stands: tearing it down would race its last requests against the window the X server
        // is closing, an X error that would end the process with status 1.
        std::exit(runWithHost(*window));
    }
    if (choice == HostChoice::any && terminalUsable(noTerminal))
        return runTerminalHost();
    return noHost(choice, choice == HostChoice::any ? why + ", and " + noTerminal : why);
}

int runInteractive(int argc, char** argv) {
    static constexpr option longOptions[] = {{"host", required_argument, nullptr, 'H'},
                                             {nullptr, 0, nullptr, 0}};
    static constexpr CommandOptions programOptions{"", "", longOptions};
    HostChoice host = HostChoice::any;
    OptionReader reader(programOptions, argc, argv);
    for (OptionReader::Step step; (step = reader.next()) != OptionReader::Step::operands;) {
        if (int status = reader.answer(step, programHelp()); status >= 0)
            return status;
        std::string_view value = reader.value();
        if (value != "window" && value != "terminal")
            return usageError("",
                              invalidArgument("--host", value, "--host=window or --host=terminal"));
        host = value == "window" ? HostChoice::window : HostChoice::terminal;
    }
    std::vector<std::string> operands = reader.operands();
    if (!operands.empty()) {
        // A word that names no file is more likely a command mistyped than a picture.
        struct stat st {};
        if (::lstat(operands[0].c_str(), &st) != 0 && errno == ENOENT) {
            std::string names;
            for (const Command& command : commands)
                names += std::string(command.name) + ", ";
            return usageError("", "no command or file is called " + quoteName(operands[0]) +
                                      "; the commands are " + names + "help");
        }
        return pictureGiven(operands[0]);
    }
    return startProgram(host);
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2) {
        if (const Command* command = findCommand(argv[1]))
            return command->run(argc - 1, argv + 1);
        if (std::string_view(argv[1]) == "help")
            return runHelp(argc - 1, argv + 1);
    }
    return runInteractive(argc, argv);
}
