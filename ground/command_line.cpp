#include "ground/command_line.h"

#include "ground/quote.h"

#include <cstdio>
#include <cstring>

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
    : spec(options), argc(argc), argv(argv) {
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
        problem = "option '" + optionName() + "' needs an argument";
        return Step::usageError;
    }
    if (c == '?') {
        if (optopt != 0 && optopt < 256) {
            problem = std::string("invalid option -- '") + char(optopt) + "'";
            return Step::usageError;
        }
        // A long option: unknown, one written short for several, or given a value it takes
        // none of.
        std::string_view written = argv[optind - 1];
        std::string_view name = written.substr(2, written.find('=') - 2);
        int matches = 0;
        const option* match = nullptr;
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
        if (matches > 1)
            problem = "option " + quotedArgument(written) + " is ambiguous";
        else if (matches == 1 && written.find('=') != std::string_view::npos)
            problem = std::string("option '--") + match->name + "' doesn't allow an argument";
        else
            problem = "unrecognized option " + quotedArgument(written);
        return Step::usageError;
    }
    return Step::option;
}

std::vector<std::string> OptionReader::operands() const {
    return std::vector<std::string>(argv + optind, argv + argc);
}

int usageError(std::string_view command, std::string_view what) {
    std::string text = std::string(programName) + " " + std::string(command) + ": " +
                       std::string(what) + "\nTry '" + programName + " " + std::string(command) +
                       " --help' for more information.\n";
    std::fputs(text.c_str(), stderr);
    return exitUsage;
}

std::string invalidArgument(std::string_view option, std::string_view value,
                            std::string_view expected) {
    return "invalid argument " + quotedArgument(value) + " for '" + std::string(option) +
           "': " + std::string(expected);
}

int printVersion(std::string_view command) {
    std::printf("%s %.*s %s\n", programName, int(command.size()), command.data(), programVersion);
    return exitDone;
}

int printHelp(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return exitDone;
}
