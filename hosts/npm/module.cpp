// The npm module's native half: `convert` and `render` as the commands run them, on files the
// module's JavaScript (index.js) puts into its memory file system and reads back. Each call
// starts from a fresh conversion; the words of a refusal are the commands' own.
#include "ansiview/render.h"
#include "convert/convert.h"
#include "convert/options.h"
#include "ground/command_line.h"
#include "library/load.h"

#include <emscripten.h>

#include <string>

namespace {

std::string why;

} // namespace

extern "C" {

// Runs `convert ARGUMENT...` (argv[0] is "convert") on one picture and one output (-o): its
// options, its reading of them and its words. True when the files were written; else
// tgReason says why, as convert would after "tesseragrapher: FILE: " (or for a bad option, its
// one line).
EMSCRIPTEN_KEEPALIVE int tgConvert(int argc, char** argv) {
    OptionReader reader(convertOptions, argc, argv);
    Parsed parsed = parseOptions(reader);
    if (parsed.step == OptionReader::Step::usageError) {
        why = reader.why();
        return 0;
    }
    if (parsed.step != OptionReader::Step::operands) {
        why = "no help or version here";
        return 0;
    }
    if (parsed.options.pictures.size() != 1 || parsed.options.output.empty()) {
        why = "one picture and one output at a time";
        return 0;
    }
    Written outcome = convertPicture(parsed.options.pictures[0], parsed.options);
    why = outcome.why;
    return outcome.ok ? 1 : 0;
}

// The PNG of the ANSI picture in `size` bytes at `ansi`, as `render -o OUTPUT` writes it.
EMSCRIPTEN_KEEPALIVE int tgRender(const char* ansi, int size, const char* output, int aspect) {
    PictureRenderOptions options;
    options.aspect = aspect != 0;
    options.replace = true;
    return renderAnsiToPng(std::string_view(ansi, size_t(size)), options, output, why) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* tgReason() {
    return why.c_str();
}

// The part of the screen a view shows, its centre moved inside the picture as the preview
// moves it: 0 centre x, 1 centre y, 2 left, 3 right, 4 top, 5 bottom (screen pixels).
EMSCRIPTEN_KEEPALIVE int tgViewBound(int zoom, int centreX, int centreY, int lines, int which) {
    PreviewWindow w = windowOf({int16_t(zoom), int16_t(centreX), int16_t(centreY), int16_t(lines)});
    const int16_t values[] = {w.centreX, w.centreY, w.left, w.right, w.top, w.bottom};
    return which >= 0 && which < 6 ? values[which] : 0;
}

} // extern "C"
