// tesseragrapher render FILE.ANS [-o FILE.PNG]: an ANSI picture as a PNG of the VGA screen.
#include "ansiview/render.h"
#include "ansiview/file.h"
#include "commands/commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr const char* usage =
    "usage: tesseragrapher render [--aspect] [--force] FILE.ANS [-o FILE.PNG]\n";
constexpr const char* help =
    "Draws an ANSI picture as a VGA text screen shows it, read as ANSI.SYS reads it, into a\n"
    "PNG: 8 pixels a column, the 8 x 8 font for 50-line pictures and 8 x 16 for others (a\n"
    "SAUCE record's font decides where it names one). The PNG is FILE.png unless -o names it.\n"
    "\n"
    "  -o, --output FILE  the PNG to write\n"
    "  --aspect           stretch the height by 6/5, as a 4:3 monitor shows the screen\n"
    "  --force            write over an existing PNG (otherwise it is left alone)\n"
    "  --help             this text\n"
    "  --version          the version\n";

// FILE.ANS gives FILE.png: the extension of the last name part is replaced.
std::string defaultOutput(const std::string& input) {
    size_t slash = input.find_last_of('/');
    size_t dot = input.find_last_of('.');
    bool hasExtension =
        dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1);
    return (hasExtension ? input.substr(0, dot) : input) + ".png";
}

} // namespace

int runRender(int argc, char** argv) {
    PictureRenderOptions options;
    std::string input, output;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (!optionsEnded && (arg == "-o" || arg == "--output") && i + 1 < argc) {
            output = argv[++i];
        } else if (!optionsEnded && arg.starts_with("--output=")) {
            output = arg.substr(9);
        } else if (!optionsEnded && arg == "--aspect") {
            options.aspect = true;
        } else if (!optionsEnded && arg == "--force") {
            options.replace = true;
        } else if (!optionsEnded && arg == "--help") {
            std::fputs(usage, stdout);
            std::fputs(help, stdout);
            return 0;
        } else if (!optionsEnded && arg == "--version") {
            std::printf("tesseragrapher render %s\n", programVersion);
            return 0;
        } else if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "tesseragrapher: render: unknown option %s\n%s", argv[i], usage);
            return 2;
        } else if (input.empty()) {
            input = arg;
        } else {
            std::fprintf(stderr, "tesseragrapher: render: one picture at a time\n%s", usage);
            return 2;
        }
    }
    if (input.empty() || (!output.empty() && output == input)) {
        std::fputs(usage, stderr);
        return 2;
    }
    if (output.empty())
        output = defaultOutput(input);
    std::string bytes, why;
    if (!readWholeFile(input, bytes, why)) {
        std::fprintf(stderr, "tesseragrapher: %s: %s\n", input.c_str(), why.c_str());
        return 1;
    }
    AnsiPicture picture = readAnsiPicture(bytes);
    if (picture.clippedFrom > 0) {
        std::fprintf(stderr,
                     "tesseragrapher: %s: warning: the SAUCE record's width of %d columns is "
                     "wider than ANSI art; only the first %d are drawn\n",
                     input.c_str(), picture.clippedFrom, widestPicture);
    }
    if (!renderPictureToPng(picture, options, output, why)) {
        std::fprintf(stderr, "tesseragrapher: %s: %s%s\n", output.c_str(), why.c_str(),
                     why == std::strerror(EEXIST) ? " (--force writes over it)" : "");
        return 1;
    }
    return 0;
}
