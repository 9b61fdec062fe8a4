// Convert in the page: the `convert` command's own conversion (convertPicture), on a picture the
// page put in its file system, with its output files read back by the page; and the bounds of
// the view it used, which the page draws on the picture's overview.
#include "convert/convert.h"
#include "library/load.h"

#include <emscripten.h>

#include <string>

namespace {

std::string why;
View view;

} // namespace

extern "C" {

// Converts the picture at `picture` to `output` (and output.png when `png`), in a view of
// zoom 1..4 centred at (centreX, centreY) on the 320 x 200 screen, of 50 or 25 lines, with a
// SAUCE record when `sauce`. True when the files were written; else tgConvertReason says why.
EMSCRIPTEN_KEEPALIVE int tgConvert(const char* picture, const char* output, int zoom, int centreX,
                                   int centreY, int lines, int sauce, int png) {
    Options options;
    view = {int16_t(zoom), int16_t(centreX), int16_t(centreY), int16_t(lines)};
    options.view = view;
    options.output = output;
    options.sauce = sauce != 0;
    options.png = png != 0;
    Written outcome = convertPicture(picture, options);
    why = outcome.why;
    return outcome.ok ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* tgConvertReason() {
    return why.c_str();
}

// The view of the last conversion, its centre held inside the picture as the preview holds
// it: 0 centre x, 1 centre y, 2 left, 3 right, 4 top, 5 bottom (screen pixels).
EMSCRIPTEN_KEEPALIVE int tgConvertView(int which) {
    PreviewWindow w = windowOf(view);
    const int16_t values[] = {w.centreX, w.centreY, w.left, w.right, w.top, w.bottom};
    return which >= 0 && which < 6 ? values[which] : 0;
}

} // extern "C"
