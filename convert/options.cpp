#include "convert/options.h"

#include <cctype>
#include <charconv>
#include <getopt.h>
#include <string_view>

namespace convert {

const char* const helpText =
    "Usage: tesseragrapher convert [OPTION]... PICTURE...\n"
    "Turn each PICTURE (a GIF, a PNG, or any picture the readers take) into an ANSI picture,\n"
    "byte for byte what the interactive program saves for the same view.\n"
    "\n"
    "Each output goes beside its picture under the first free name of NAME.ANS, NAME.AN0 to\n"
    "NAME.AN9 and NAME.A10 to NAME.A99; no file is ever replaced.\n"
    "\n"
    "View:\n"
    "  -z, --zoom=N          picture pixels a cell side, 1 to 4 (default 4, the whole picture)\n"
    "  -c, --centre=X,Y      the centre of the view on the 320 x 200 screen (default 160,100),\n"
    "                        moved inside the picture as the preview moves it\n"
    "  -l, --lines=50|25     the 80 x 50 or the 80 x 25 layout (default 50)\n"
    "\n"
    "Output:\n"
    "  -o, --output=FILE     write the one PICTURE's output to FILE, which must not exist;\n"
    "                        - is standard output\n"
    "  -d, --directory=DIR   put the outputs in DIR instead of beside their pictures\n"
    "      --to-gif          write a GIF87a picture the interactive program opens (NAME.GIF,\n"
    "                        or NAME-1.GIF ... when that is taken) instead of an ANSI picture\n"
    "      --png             also write beside each ANSI picture its rendering as a VGA text\n"
    "                        screen shows it, in the PC's own font (NAME.ANS.png)\n"
    "      --sauce           end each ANSI picture with a SAUCE record: its name, date, width,\n"
    "                        lines and font, for ANSI viewers and collections\n"
    "  -j, --jobs=N          convert N pictures at once (default: one per processor)\n"
    "      --memory=SIZE     the most memory a batch may take in all, shared by its jobs, such\n"
    "                        as 512M or 4G (default: half the machine's memory); a picture\n"
    "                        that needs more than its job's share is refused as too large\n"
    "  -v, --verbose         print the name of each file written\n"
    "  -q, --quiet           no progress display for a batch\n"
    "      --help            display this help and exit\n"
    "      --version         output version information and exit\n"
    "\n"
    "Exit status: 0 if every picture was converted, 1 if any could not be, 2 for a bad command\n"
    "line.\n";

const char* const versionText = "tesseragrapher convert 2.2\n";

namespace {

enum LongOnly { help = 256, version, sauce, toGif, png, memory };

constexpr option longOptions[] = {
    {"zoom", required_argument, nullptr, 'z'},
    {"centre", required_argument, nullptr, 'c'},
    {"center", required_argument, nullptr, 'c'},
    {"lines", required_argument, nullptr, 'l'},
    {"output", required_argument, nullptr, 'o'},
    {"directory", required_argument, nullptr, 'd'},
    {"sauce", no_argument, nullptr, sauce},
    {"to-gif", no_argument, nullptr, toGif},
    {"png", no_argument, nullptr, png},
    {"jobs", required_argument, nullptr, 'j'},
    {"memory", required_argument, nullptr, memory},
    {"verbose", no_argument, nullptr, 'v'},
    {"quiet", no_argument, nullptr, 'q'},
    {"help", no_argument, nullptr, help},
    {"version", no_argument, nullptr, version},
    {nullptr, 0, nullptr, 0},
};

bool readNumber(std::string_view text, int& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size() && !text.empty();
}

bool readCentre(std::string_view text, View& view) {
    size_t comma = text.find(',');
    int x = 0, y = 0;
    if (comma == std::string_view::npos || !readNumber(text.substr(0, comma), x) ||
        !readNumber(text.substr(comma + 1), y) || x < 0 || x > 319 || y < 0 || y > 199)
        return false;
    view.centreX = int16_t(x);
    view.centreY = int16_t(y);
    return true;
}

// A size of bytes, in binary multiples: 512M, 4G, 65536.
bool readSize(std::string_view text, std::uint64_t& bytes) {
    constexpr std::string_view units = "KMGT";
    size_t unit = text.empty()
                      ? std::string_view::npos
                      : units.find(char(std::toupper(static_cast<unsigned char>(text.back()))));
    int shift = unit == std::string_view::npos ? 0 : 10 * int(unit + 1);
    if (shift != 0)
        text.remove_suffix(1);
    std::uint64_t n = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty() ||
        n > (std::uint64_t(1) << (62 - shift)))
        return false;
    bytes = n << shift;
    return true;
}

Parsed usage(const std::string& error) {
    Parsed p;
    p.outcome = ParseOutcome::usageError;
    p.error = error;
    return p;
}

std::string invalid(const char* option, const char* value, const char* expected) {
    return std::string("invalid argument '") + value + "' for '" + option + "': " + expected;
}

} // namespace

Parsed parseOptions(int argc, char** argv) {
    Parsed parsed;
    Options& o = parsed.options;
    opterr = 0;
    optind = 0; // a full start: getopt keeps its place between calls
    for (;;) {
        int longIndex = -1;
        int c = getopt_long(argc, argv, ":z:c:l:o:d:j:vq", longOptions, &longIndex);
        if (c == -1)
            break;
        int n = 0;
        switch (c) {
        case 'z':
            if (!readNumber(optarg, n) || n < 1 || n > 4)
                return usage(invalid("--zoom", optarg, "a zoom of 1, 2, 3 or 4"));
            o.view.zoom = int16_t(n);
            break;
        case 'c':
            if (!readCentre(optarg, o.view))
                return usage(invalid("--centre", optarg, "X,Y with X 0..319 and Y 0..199"));
            break;
        case 'l':
            if (!readNumber(optarg, n) || (n != 50 && n != 25))
                return usage(invalid("--lines", optarg, "50 or 25"));
            o.view.lines = int16_t(n);
            break;
        case 'o':
            o.output = optarg;
            if (o.output.empty())
                return usage("option '--output' needs a file name, or - for standard output");
            break;
        case 'd':
            o.directory = optarg;
            if (o.directory.empty())
                return usage("option '--directory' needs a directory");
            break;
        case 'j':
            if (!readNumber(optarg, n) || n < 1 || n > 1024)
                return usage(invalid("--jobs", optarg, "a number of 1 to 1024"));
            o.jobs = n;
            break;
        case 'v':
            o.verbose = true;
            break;
        case memory:
            if (!readSize(optarg, o.memory) || o.memory < minimumMemory)
                return usage(invalid("--memory", optarg, "a size of at least 16M, such as 4G"));
            break;
        case 'q':
            o.progress = false;
            break;
        case sauce:
            o.sauce = true;
            break;
        case toGif:
            o.toGif = true;
            break;
        case png:
            o.png = true;
            break;
        case help:
            parsed.outcome = ParseOutcome::help;
            return parsed;
        case version:
            parsed.outcome = ParseOutcome::version;
            return parsed;
        case ':':
            return usage(std::string("option '") + argv[optind - 1] + "' needs an argument");
        default:
            if (optopt != 0 && optopt < 256)
                return usage(std::string("invalid option -- '") + char(optopt) + "'");
            return usage(std::string("unrecognized option '") + argv[optind - 1] + "'");
        }
    }
    for (int i = optind; i < argc; ++i)
        o.pictures.emplace_back(argv[i]);
    if (o.pictures.empty())
        return usage("no picture given");
    if (!o.output.empty() && o.pictures.size() > 1)
        return usage("option '--output' takes the output of one picture, and " +
                     std::to_string(o.pictures.size()) + " are given");
    if (o.png && o.output == "-")
        return usage("option '--png' writes a file beside the output, which '-o -' does not have");
    if (o.png && o.toGif)
        return usage("option '--png' is for ANSI pictures, not with '--to-gif'");
    if (o.toGif && o.sauce)
        return usage("option '--sauce' is for ANSI pictures, not with '--to-gif'");
    if (!o.output.empty() && !o.directory.empty())
        return usage("options '--output' and '--directory' cannot be used together");
    return parsed;
}

} // namespace convert
