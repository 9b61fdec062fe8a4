// tesseragrapher show PICTURE...: pictures on this terminal. An ANSI picture is read as ANSI.SYS
// reads it; any other picture is first made into the ANSI picture that convert would write.
#include "ansiview/picture.h"
#include "ansiview/render.h"
#include "ansiview/terminal.h"
#include "commands/commands.h"
#include "commands/picture_file.h"
#include "commands/pixel_output.h"
#include "commands/terminal.h"
#include "convert/view_options.h"
#include "ground/command_line.h"
#include "ground/quote.h"
#include "ground/safe_file.h"
#include "ground/standard_input.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Each run goes from runShow, which turns the command line into one ShowOptions, to showFile,
// called once for each picture in the order given. Before the first picture runShow settles what
// they all share: the colours, one copy of standard input, and how the terminal shows pixels.
// showFile then loads a picture, turns away one too wide for the window, and writes it either in
// pixels or as rows of text. A picture that fails is reported on standard error and the next is
// still tried, so only the exit status remembers it.
constexpr const char* help =
    "Usage: tesseragrapher show [OPTION]... PICTURE...\n"
    "Show pictures in this terminal. An ANSI picture is shown as an ANSI.SYS screen shows it:\n"
    "code page 437 characters, the VGA's 16 colours, cursor codes, and the SAUCE record's width\n"
    "and flags (the record itself is not shown). Any other picture the readers take (GIF, PNG,\n"
    "JPEG, WebP, BMP, TIFF) is converted in memory as `tesseragrapher convert` converts it, and\n"
    "that ANSI picture is shown. A PICTURE of - is standard input.\n"
    "\n"
    "View of a picture to convert, as convert takes it (an ANSI picture is shown as it is):\n"
    "  -z, --zoom=N          picture pixels a cell side, 1 to 4 (default 4, the whole picture)\n"
    "  -c, --centre=X,Y      the centre of the view on the 320 x 200 screen (default 160,100),\n"
    "                        moved inside the picture as the preview moves it (--center too)\n"
    "  -l, --lines=50|25     the 80 x 50 or the 80 x 25 layout (default 50)\n"
    "      --fit             enlarge a picture smaller than the screen to fill it\n"
    "      --middle          put a picture narrower than the screen in the middle of its width\n"
    "\n"
    "Terminal:\n"
    "      --colors=WHICH    the colours to write (--colours too): 24 (24-bit colour with the\n"
    "                        VGA's own levels), 256 (the nearest of the 256-colour palette),\n"
    "                        16 (the terminal's own 16, the picture's own colours), none (the\n"
    "                        characters alone), or auto, the default: what the environment\n"
    "                        says the terminal shows: NO_COLOR set is none; COLORTERM=truecolor\n"
    "                        or 24bit is 24; TERM dumb, vt100 or unset none; a TERM with\n"
    "                        256color in it 256; any other TERM (linux, xterm, screen) 16\n"
    "      --half            two lines of the picture in each terminal row, each cell in the\n"
    "                        colour its shade shows, so that the 8 x 8 cells of a 50-line\n"
    "                        picture stay square; the default for a picture in the 8 x 8 font\n"
    "                        (a 50-line one, or one its SAUCE record puts in that font) in\n"
    "                        24-bit colour, where the terminal has a row for each two lines and\n"
    "                        one more; never without colours\n"
    "      --no-half         one terminal row for each line of the picture\n"
    "      --pixels          the picture in pixels, as `tesseragrapher render` draws it, where\n"
    "                        the terminal shows pictures (sixel or kitty graphics); as text\n"
    "                        elsewhere\n"
    "  -h, --help            display this help and exit\n"
    "      --version         output version information and exit\n"
    "\n"
    "Exit status: 0 if every picture was shown, 1 if any could not be, 2 for a bad command\n"
    "line.\n";

// Three values rather than a flag, so that --no-half can be told from no option at all: asFits
// leaves the choice to useHalves.
enum class Halves { asFits, always, never };

// Filled by runShow and constant from then on: showFile takes it by const reference, so no picture
// changes how the next is shown.
struct ShowOptions {
    TerminalColours colours = TerminalColours::rgb; // as the environment says unless asked
    // False after --colors=auto as well as without the option; runShow then takes the colours from
    // the environment.
    bool coloursGiven = false;
    Halves halves = Halves::asFits;
    // Only the wish for pixels. showFile goes by the PixelTerminal it is handed, which says what
    // the terminal can do.
    bool pixels = false;
    View view;           // for pictures to convert
    Placement placement; // --fit, --middle
};

// A picture in the 8 x 8 font (a 50-line one) is shown in halves when nothing says otherwise
// and the terminal has a row for each pair of its lines and one for what comes after.
bool useHalves(const AnsiPicture& picture, const ShowOptions& options, TerminalWindow terminal) {
    // Tested before the switch, so that --half together with --colors=none still gives one row for
    // each line.
    if (options.colours == TerminalColours::none)
        return false; // halves are colours
    switch (options.halves) {
    case Halves::always:
        return true;
    case Halves::never:
        return false;
    case Halves::asFits:
        break;
    }
    // A 50-line picture takes 25 rows in halves, so the window needs at least 26: with 25 the line
    // after the picture would scroll its top away. Where standard output is no terminal rows is 0,
    // and halves are then used only when --half asks for them.
    return options.colours == TerminalColours::rgb && picture.lineHeight == 8 &&
           terminal.rows > terminalRows(picture, true);
}

// `pixels` says how the terminal shows pictures in pixels, where they are asked for and it can.
// `name` is the picture as the command line gives it, `path` where it is read from.
int showFile(const std::string& name, const std::string& path, const ShowOptions& options,
             const PixelTerminal& pixels) {
    AnsiPicture picture;
    std::string why;
    if (!readPicture(path, options.view, options.placement, picture, why)) {
        std::fprintf(stderr, "%s: %s: %s\n", programName, quotePictureName(name).c_str(),
                     why.c_str());
        return exitFailed;
    }
    // A warning only: the picture is still shown and the status is not touched.
    if (std::string warning = clippedWidthWarning(picture); !warning.empty())
        std::fprintf(stderr, "%s\n", fileMessage(programName, name, warning).c_str());
    // Measured again for each picture, so a window resized during a long run is taken as it now
    // is.
    TerminalWindow terminal = standardOutputSize();
    // A terminal wraps or cuts a row longer than itself, which would spoil the picture, so it is
    // refused whole. 80 used columns pass in a window of 80 and fail in one of 79. When output
    // goes to a file or a pipe columns is 0 and no width is too great.
    if (terminal.columns > 0 && picture.usedColumns > terminal.columns) {
        std::fprintf(stderr,
                     "tesseragrapher: %s: the picture is %d columns wide and the terminal %d: "
                     "widen the terminal to see it\n",
                     quotePictureName(name).c_str(), picture.usedColumns, terminal.columns);
        return 1;
    }
    // The protocol is none both when --pixels was not given and when the terminal cannot show
    // pixels; either way the text below is written instead.
    if (pixels.protocol != PixelProtocol::none) {
        // The window's width in pixels: 80 columns of cells 9 wide make 720, so a picture 720 wide
        // is shown and one of 721 is refused.
        int across = terminal.columns * pixels.cellWidth;
        if (renderWidth(picture) > across) {
            std::fprintf(stderr,
                         "tesseragrapher: %s: the picture is %d pixels wide and the terminal %d: "
                         "widen the terminal to see it\n",
                         quotePictureName(name).c_str(), renderWidth(picture), across);
            return 1;
        }
        // The flush pushes out what stdio still holds, so that a failed write is reported with
        // this picture and counted in its status, not lost at exit.
        if (!writePixels(picture, pixels, terminal) || std::fflush(stdout) != 0) {
            std::perror("tesseragrapher: standard output");
            return 1;
        }
        return 0;
    }
    // Halves are settled once for the picture, as the count of rows and the drawing of each row
    // must agree on them.
    TerminalStyle style{options.colours, useHalves(picture, options, terminal)};
    // A row at a time: what is held follows the width of the picture, not its length.
    std::string row;
    // 50 lines take 25 turns in halves and 50 without, so r counts terminal rows, not lines of the
    // picture.
    for (int r = 0; r < terminalRows(picture, style.halves); ++r) {
        // Emptied on each turn because the row is added to the end of the string; otherwise every
        // write would repeat the rows before it.
        row.clear();
        appendTerminalRow(picture, style, r, row);
        if (!writeAll(STDOUT_FILENO, row)) {
            std::perror("tesseragrapher: standard output");
            return 1;
        }
    }
    return 0;
}

// These ids share one switch in runShow with the short options' letters. Starting at 256 keeps
// them above any character's value, so none can be taken for 'z', 'c' or 'l'.
enum LongOnly {
    colorsOption = 256,
    halfOption,
    noHalfOption,
    pixelsOption,
    fitOption,
    middleOption
};

// Two spellings of an option carry the same id and so reach the same case. An option with a short
// form uses its letter as the id. The entry of zeros marks the end of the table and must stay
// last.
constexpr option longOptions[] = {
    {"zoom", required_argument, nullptr, 'z'},
    {"centre", required_argument, nullptr, 'c'},
    {"center", required_argument, nullptr, 'c'},
    {"lines", required_argument, nullptr, 'l'},
    {"fit", no_argument, nullptr, fitOption},
    {"middle", no_argument, nullptr, middleOption},
    {"colors", required_argument, nullptr, colorsOption},
    {"colours", required_argument, nullptr, colorsOption},
    {"half", no_argument, nullptr, halfOption},
    {"no-half", no_argument, nullptr, noHalfOption},
    {"pixels", no_argument, nullptr, pixelsOption},
    {nullptr, 0, nullptr, 0},
};
// A colon after a letter means that it takes an argument, which has to agree with
// required_argument in the table above.
constexpr CommandOptions showOptions{"show", "z:c:l:", longOptions};

} // namespace

int runShow(int argc, char** argv) {
    ShowOptions options;
    OptionReader reader(showOptions, argc, argv);
    for (OptionReader::Step step; (step = reader.next()) != OptionReader::Step::operands;) {
        // A status of 0 or more ends the command with that status; a negative one means the step
        // is an option for the switch below.
        if (int status = reader.answer(step, help); status >= 0)
            return status;
        switch (reader.id()) {
        case 'z':
        case 'c':
        case 'l':
            // An empty string means the value was accepted and stored in options.view; any other
            // text is the reason shown with the usage error.
            if (std::string why = readViewOption(reader.id(), reader.value(), options.view);
                !why.empty())
                return usageError("show", why);
            break;
        case fitOption:
            options.placement.fit = true;
            break;
        case middleOption:
            options.placement.middle = true;
            break;
        case colorsOption: {
            std::string_view depth = reader.value();
            constexpr std::pair<std::string_view, TerminalColours> depths[] = {
                {"24", TerminalColours::rgb},
                {"256", TerminalColours::palette256},
                {"16", TerminalColours::sixteen},
                {"none", TerminalColours::none},
            };
            auto chosen = std::find_if(std::begin(depths), std::end(depths),
                                       [&](const auto& d) { return d.first == depth; });
            // The word auto is not in the table, so a value that is not found is an error only if
            // it is not auto.
            if (chosen == std::end(depths) && depth != "auto")
                return usageError("show",
                                  invalidArgument("--colors", depth, "24, 256, 16, none or auto"));
            // Set both ways, so that the last --colors counts: after --colors=256 --colors=auto
            // the flag is false again, and the 256 left in options.colours is overwritten from the
            // environment below.
            options.coloursGiven = chosen != std::end(depths);
            if (options.coloursGiven)
                options.colours = chosen->second;
            break;
        }
        // Both options write the same field, so the later of --half and --no-half wins.
        case halfOption:
            options.halves = Halves::always;
            break;
        case noHalfOption:
            options.halves = Halves::never;
            break;
        case pixelsOption:
            options.pixels = true;
            break;
        }
    }
    std::vector<std::string> pictures = reader.operands();
    if (pictures.empty())
        return usageError("show", "no picture given");
    // Done after all options are read, so a depth named by --colors outranks NO_COLOR. With
    // TERM=xterm-256color and the other two unset, the result is the 256-colour palette.
    if (!options.coloursGiven)
        options.colours = environmentColours(std::getenv("TERM"), std::getenv("COLORTERM"),
                                             std::getenv("NO_COLOR"));
    // Standard input is read once, whole, and shown wherever - is named.
    std::string standardInput;
    // A pipe can be read only once, so naming - twice needs a copy that can be opened again. If
    // that copy cannot be made the command ends here, before any picture is shown, even those
    // named ahead of the -.
    if (std::find(pictures.begin(), pictures.end(), standardInputName) != pictures.end()) {
        std::string why;
        standardInput = standardInputAsFile(largestPipedPicture, why);
        if (standardInput.empty()) {
            std::fprintf(stderr, "%s: %s: %s\n", programName,
                         quotePictureName(standardInputName).c_str(), why.c_str());
            return exitFailed;
        }
    }
    PixelTerminal pixels;
    // Asked once for all the pictures, since askTerminal changes the terminal's mode and may wait
    // half a second for answers. It is not asked when standard output is no terminal, as the
    // pictures then go elsewhere.
    if (options.pixels) {
        TerminalWindow terminal = standardOutputSize();
        if (terminal.columns > 0)
            pixels = askTerminal(terminal);
        // Falling back to text is no failure: the message is printed once and the exit status
        // stays as it was.
        if (pixels.protocol == PixelProtocol::none)
            std::fprintf(stderr, "tesseragrapher: show: %s: the pictures are shown as text\n",
                         terminal.columns > 0
                             ? "this terminal shows no pictures in pixels (sixel or kitty graphics)"
                             : "standard output is no terminal");
    }
    int status = exitDone;
    // showFile gets the name as typed, for its messages, and the path to read, which differ only
    // for standard input. If the second of three pictures is missing, the first and third are
    // still shown and the status is exitFailed.
    for (const std::string& picture : pictures)
        if (showFile(picture, picture == standardInputName ? standardInput : picture, options,
                     pixels) != 0)
            status = exitFailed;
    return status;
}
