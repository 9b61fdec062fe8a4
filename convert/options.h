// The command line of `tesseragrapher convert`.
#pragma once

#include "ground/command_line.h"
#include "library/load.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct Options {
    View view;
    Placement placement;   // --fit, --middle
    std::string output;    // -o: a file, "-" for standard output, or empty
    std::string directory; // --directory
    bool sauce = false;    // a SAUCE record at the end of each ANSI picture
    // The record's fields; the title is the picture's name when none is given.
    std::string title, author, group;
    bool titleGiven = false;
    bool png = false;     // also the ANSI picture's rendering, as OUTPUT.png
    bool toGif = false;   // a GIF for the interactive program instead of an ANSI picture
    int jobs = 0;         // 0: one per core
    bool verbose = false; // name each file written on standard output
    bool force = false;   // an output replaces a file of its first name
    bool progress = true; // on a terminal, for a batch of more than a few pictures
    // --memory: the bytes the whole batch may take; 0 for the default
    uint64_t memory = 0;
    std::vector<std::string> pictures; // "-" is standard input
    // Pictures that can be read once only (standard input, a pipe, a device), read before
    // the conversions: the bytes of each, converted from memory, or why it could not be read.
    struct Held {
        std::string bytes, why;
    };
    std::map<std::string, Held> held;
    // The bytes a picture is converted from, or null when it is read from its file.
    const std::string* bytesOf(const std::string& picture) const {
        auto at = held.find(picture);
        return at != held.end() && at->second.why.empty() ? &at->second.bytes : nullptr;
    }
};

// Below this a conversion cannot run at all.
inline constexpr uint64_t minimumMemory = uint64_t(16) << 20;

// What the command line asks for: a run with `options` (Step::operands), or the step that ends
// the command (help, the version, a usage error with its line in the reader), which the
// reader's answer gives as every command gives it.
struct Parsed {
    OptionReader::Step step = OptionReader::Step::operands;
    Options options;
    std::vector<std::string> warnings; // lines for standard error that do not stop the run
};

// convert's options, for the reader that parseOptions reads: argv[0] is the command's name.
extern const CommandOptions convertOptions;
Parsed parseOptions(OptionReader& reader);

extern const char* const helpText;
