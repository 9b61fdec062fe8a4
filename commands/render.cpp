// tesseragrapher render PICTURE [-o FILE.PNG]: an ANSI picture as a PNG of the VGA screen; any
// other picture as the PNG of the ANSI picture convert makes of it.
#include "ansiview/render.h"
#include "commands/commands.h"
#include "commands/picture_file.h"
#include "ground/command_line.h"
#include "ground/quote.h"
#include "ground/safe_file.h"
#include "ground/standard_input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* help =
    "Usage: tesseragrapher render [OPTION]... PICTURE\n"
    "Draw an ANSI picture as a VGA text screen shows it, read as ANSI.SYS reads it, into a\n"
    "PNG: 8 pixels a column, the 8 x 8 font for 50-line pictures and 8 x 16 for others (a\n"
    "SAUCE record's font decides where it names one). Any other picture the readers take (GIF,\n"
    "PNG, JPEG, WebP, BMP, TIFF) is converted first, as `tesseragrapher convert` converts it,\n"
    "and its ANSI picture drawn. The PNG is PICTURE.png (the whole name and .png, so that\n"
    "CAT.AN0 and CAT.AN1 give two PNGs) unless -o names it. A PICTURE of - is standard input,\n"
    "whose PNG -o names.\n"
    "\n"
    "  -o, --output=FILE  the PNG to write; - is standard output (not a terminal)\n"
    "  -a, --aspect       stretch the height by 6/5, as a 4:3 monitor shows the screen\n"
    "  -f, --force        write over an existing PNG (otherwise it is left alone)\n"
    "  -h, --help         display this help and exit\n"
    "      --version      output version information and exit\n"
    "\n"
    "Exit status: 0 if the PNG was written, 1 if it could not be, 2 for a bad command line.\n";

// Each long name carries its short letter, so both spellings reach the same case in runRender. The
// all-null entry marks the end of the table.
constexpr option longOptions[] = {
    {"output", required_argument, nullptr, 'o'},
    {"aspect", no_argument, nullptr, 'a'},
    {"force", no_argument, nullptr, 'f'},
    {nullptr, 0, nullptr, 0},
};
constexpr CommandOptions renderOptions{"render", "o:af", longOptions};

} // namespace

// Settles the whole command line, then the output's name, and only then reads the picture, so that
// a bad call costs no conversion and leaves standard input unread.
int runRender(int argc, char** argv) {
    PictureRenderOptions options;
    std::string output;
    OptionReader reader(renderOptions, argc, argv);
    for (OptionReader::Step step; (step = reader.next()) != OptionReader::Step::operands;) {
        // A status of 0 or more ends the run with that status; a negative one means the option is
        // one of those handled below.
        if (int status = reader.answer(step, help); status >= 0)
            return status;
        switch (reader.id()) {
        case 'o':
            output = reader.value();
            // An empty name has to be refused here, because further down an empty output means
            // that -o was not given.
            if (output.empty())
                return usageError("render", "option '--output' needs a file name, or - for "
                                            "standard output");
            break;
        case 'a':
            options.aspect = true;
            break;
        case 'f':
            options.replace = true;
            break;
        }
    }
    std::vector<std::string> inputs = reader.operands();
    if (inputs.empty())
        return usageError("render", "no picture given");
    if (inputs.size() > 1)
        return usageError("render", "one picture at a time, and " + std::to_string(inputs.size()) +
                                        " are given");
    const std::string& input = inputs[0];
    // A - on both sides is let through: it names two different streams, standard input and
    // standard output.
    if (output == input && input != standardInputName)
        return usageError("render", "the PNG would be written over its picture");
    if (output.empty() && input == standardInputName)
        return usageError("render", "a picture from standard input (-) has no name to write "
                                    "beside: give '--output=FILE', or '-o -' for standard output");
    // From here path is what gets read, while input stays the name that the user gave, for
    // messages and for the PNG's name. The two differ only for standard input.
    std::string path = input, why;
    if (output.empty()) {
        output = input + ".png";
        // Refused before the picture is read, with what to do instead.
        if (!nameFits(output, why)) {
            std::fprintf(stderr, "%s\n",
                         fileMessage(programName, input, why + ": give '--output=FILE'").c_str());
            return exitFailed;
        }
    }
    // By now output is never empty: it came from -o or was made from the picture's name. A made
    // name ends in .png, so only -o can give the - tested here.
    bool toStandardOutput = output == standardInputName;
    // A PNG is no text for a terminal to show.
    if (toStandardOutput && isatty(STDOUT_FILENO)) {
        std::fprintf(stderr,
                     "%s: standard output is a terminal: the PNG is not written to it (send it "
                     "to a file or a program, or give '--output=FILE')\n",
                     programName);
        return exitFailed;
    }
    // The assignment happens only when the picture is -; any other path stays as it was. An empty
    // path back means failure, with the reason in why. The limit is 128 << 20 bytes, 134217728.
    if (input == standardInputName &&
        (path = standardInputAsFile(largestPipedPicture, why)).empty()) {
        std::fprintf(stderr, "%s: %s: %s\n", programName,
                     quotePictureName(standardInputName).c_str(), why.c_str());
        return exitFailed;
    }
    AnsiPicture picture;
    // Default View and Placement, since render has no options for them. They matter only to a
    // picture that has to be converted; an ANSI picture is read without them.
    if (!readPicture(path, View{}, Placement{}, picture, why)) {
        std::fprintf(stderr, "%s: %s: %s\n", programName, quotePictureName(input).c_str(),
                     why.c_str());
        return exitFailed;
    }
    // Only a warning: it goes to standard error, apart from any PNG on standard output, and the
    // picture is still drawn with the exit status unchanged.
    if (std::string warning = clippedWidthWarning(picture); !warning.empty())
        std::fprintf(stderr, "%s\n", fileMessage(programName, input, warning).c_str());
    if (toStandardOutput) {
        if (!renderPictureTo(picture, options, stdout, why)) {
            std::fprintf(stderr, "%s: standard output: %s\n", programName, why.c_str());
            return exitFailed;
        }
        return exitDone;
    }
    // The reason comes back as text, so an existing PNG is recognised by comparing it with the
    // system's own wording for EEXIST. If the renderer worded that reason differently, the error
    // would still be reported but without the hint about --force.
    if (!renderPictureToPng(picture, options, output, why)) {
        std::fprintf(
            stderr, "%s\n",
            fileMessage(programName, output,
                        why + (why == std::strerror(EEXIST) ? " (--force writes over it)" : ""))
                .c_str());
        return exitFailed;
    }
    return exitDone;
}
