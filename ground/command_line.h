// The command line of every command, read by getopt_long with the same conventions throughout:
// -h and --help, --version, usage errors as
//   tesseragrapher COMMAND: what is wrong
//   Try 'tesseragrapher COMMAND --help' for more information.
// with exit status 2, and -- ending the options.
#pragma once

#include <getopt.h>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* programName = "tesseragrapher";
// The version every command reports.
inline constexpr const char* programVersion = "2.2";
// What --version says after the version: the licence (the GPL's, as the colour quantizer the
// program links is under it) and the warranty, in the GNU tools' words.
inline constexpr const char* licenceLines =
    "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// Exit statuses: done, a file could not be done, a bad command line.
inline constexpr int exitDone = 0, exitFailed = 1, exitUsage = 2;

// What a command's options are. Long options name their short letter as `val` where they have
// one (spellings of one option, such as --colours and --colors, share it), others a number of
// 256 or more; the table ends with an entry of null name. -h, --help and --version are added.
struct CommandOptions {
    const char* command;      // "convert", or "" for the interactive program
    const char* shortOptions; // getopt's letters: "z:c:l:"
    const option* longOptions;
};

class OptionReader {
  public:
    enum class Step { option, operands, help, version, usageError };
    OptionReader(const CommandOptions& options, int argc, char** argv);

    // The next thing on the command line: an option (its `val`, in id() and value()), the
    // operands that follow the options, a request for help or the version, or a usage error
    // (its line in why()).
    Step next();
    int id() const { return current; }
    const char* value() const { return currentValue; }
    // The long name of the option just read, for messages: "--zoom" for -z too.
    std::string optionName() const;
    const std::string& why() const { return usageWhy; }
    // A usage error the command itself finds in what the reader gave it (a value out of
    // bounds, options that conflict): its line kept as the reader's own, so that answer says it
    // as it says every usage error. Gives Step::usageError.
    Step refuse(std::string why);
    // After Step::operands: the arguments that are not options, in order.
    std::vector<std::string> operands() const;
    // A step that ends the command answered as every command answers it: `help` printed, the
    // version, or the usage error's two lines; its exit status. -1 for any other step.
    int answer(Step step, std::string_view help) const;

  private:
    const char* command;
    int argc;
    char** argv;
    std::string letters;
    std::vector<option> table;
    int current = 0;
    const char* currentValue = nullptr;
    std::string usageWhy;
};

// The two lines of a usage error on standard error; gives exitUsage. An empty command is the
// program itself.
int usageError(std::string_view command, std::string_view what);
// "invalid argument 'VALUE' for '--OPTION': EXPECTED", the line for a value out of bounds.
std::string invalidArgument(std::string_view option, std::string_view value,
                            std::string_view expected);
// "tesseragrapher COMMAND VERSION" on standard output; gives exitDone.
int printVersion(std::string_view command);
// `text` on standard output; gives exitDone.
int printHelp(std::string_view text);
