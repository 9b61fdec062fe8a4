#include "ground/command_line.h"

#include "ground/quote.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace {
enum Added { helpOption = 0x7000, versionOption };

// What the user typed, in quotes: 'x', or the shell's escapes where it holds bytes a terminal
// would act on.
std::string quotedArgument(std::string_view typed) {
    std::string quoted = quoteName(typed);
    if (quoted.find("$'") != std::string::npos)
        return quoted;
    return "'" + std::string(typed) + "'";
}
} // namespace

OptionReader::OptionReader(const CommandOptions& options, int argc, char** argv)
    : command(options.command), argc(argc), argv(argv) {
    // ':' first: a missing argument is told apart from an unknown option. Options and operands
    // may come in any order, as GNU tools read them, and -- ends the options.
    letters = std::string(":") + options.shortOptions + "h";
    for (const option* o = options.longOptions; o->name != nullptr; ++o)
        table.push_back(*o);
    table.push_back({"help", no_argument, nullptr, helpOption});
    table.push_back({"version", no_argument, nullptr, versionOption});
    table.push_back({nullptr, 0, nullptr, 0});
    opterr = 0;
    optind = 0; // a full start: getopt keeps its place between calls
}

std::string OptionReader::optionName() const {
    for (const option& o : table)
        if (o.name != nullptr && o.val == current)
            return std::string("--") + o.name;
    return std::string("-") + char(current);
}

OptionReader::Step OptionReader::next() {
    int longIndex = -1;
    int c = getopt_long(argc, argv, letters.c_str(), table.data(), &longIndex);
    currentValue = optarg;
    current = c;
    if (c == -1)
        return Step::operands;
    if (c == 'h' || c == helpOption)
        return Step::help;
    if (c == versionOption)
        return Step::version;
    if (c == ':') {
        // getopt gives the option's letter or its long option's number: named by its long name.
        current = optopt;
        usageWhy = "option '" + optionName() + "' needs an argument";
        return Step::usageError;
    }
    if (c == '?') {
        // A long option: unknown, one written short for several, or given a value it takes
        // none of (getopt then gives its letter as for an unknown letter).
        std::string_view written = optind > 0 ? argv[optind - 1] : "";
        bool isLong = written.starts_with("--");
        const option* match = nullptr;
        int matches = 0;
        if (isLong) {
            std::string_view name = written.substr(2, written.find('=') - 2);
            for (const option& o : table) {
                if (o.name == nullptr || std::string_view(o.name).substr(0, name.size()) != name)
                    continue;
                if (std::string_view(o.name) == name) {
                    match = &o, matches = 1;
                    break;
                }
                if (match == nullptr || match->val != o.val)
                    ++matches;
                match = &o;
            }
            bool valueRefused = matches == 1 && match->has_arg == no_argument &&
                                written.find('=') != std::string_view::npos;
            // A letter of a later cluster while the word before was a long option.
            isLong = optopt == 0 || (valueRefused && optopt == match->val);
        }
        if (!isLong)
            usageWhy = std::string("invalid option -- '") + char(optopt) + "'";
        else if (matches > 1)
            usageWhy = "option " + quotedArgument(written) + " is ambiguous";
        else if (matches == 1 && written.find('=') != std::string_view::npos)
            usageWhy = std::string("option '--") + match->name + "' doesn't allow an argument";
        else
            usageWhy = "unrecognized option " + quotedArgument(written);
        return Step::usageError;
    }
    return Step::option;
}

std::vector<std::string> OptionReader::operands() const {
    return std::vector<std::string>(argv + optind, argv + argc);
}

namespace {
// "tesseragrapher convert", or "tesseragrapher" for the program itself.
std::string commandLineName(std::string_view command) {
    return command.empty() ? programName : std::string(programName) + " " + std::string(command);
}
} // namespace

int usageError(std::string_view command, std::string_view what) {
    std::string name = commandLineName(command);
    std::string text =
        name + ": " + std::string(what) + "\nTry '" + name + " --help' for more information.\n";
    std::fputs(text.c_str(), stderr);
    return exitUsage;
}

std::string invalidArgument(std::string_view option, std::string_view value,
                            std::string_view expected) {
    return "invalid argument " + quotedArgument(value) + " for '" + std::string(option) +
           "': " + std::string(expected);
}

int printVersion(std::string_view command) {
    std::printf("%s %s\n%s", commandLineName(command).c_str(), programVersion, licenceLines);
    return exitDone;
}

int printHelp(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return exitDone;
}

OptionReader::Step OptionReader::refuse(std::string why) {
    usageWhy = std::move(why);
    return Step::usageError;
}

int OptionReader::answer(Step step, std::string_view help) const {
    switch (step) {
    case Step::help:
        return printHelp(help);
    case Step::version:
        return printVersion(command);
    case Step::usageError:
        return usageError(command, usageWhy);
    case Step::option:
    case Step::operands:
        break;
    }
    return -1;
}
