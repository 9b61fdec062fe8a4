// Convert in the page: the `convert` command's own conversion (convertPicture), on a picture the
// page put in its file system, with its output files read back by the page; and the picture as
// the conversion loaded it, with the view it used, for centring by a click.
#include "convert/convert.h"
#include "platform/machine/machine.h"
#include "platform/machine/render.h"
#include "state/state.h"

#include <emscripten.h>

#include <memory>
#include <string>

namespace {

std::string reason;
std::string written;

} // namespace

extern "C" {

// Converts the picture at `picture` to `output` (and output.png when `png`), in a view of
// zoom 1..4 centred at (centreX, centreY) on the 320 x 200 screen, of 50 or 25 lines, with a
// SAUCE record when `sauce`. True when the files were written; else tgConvertReason says why.
EMSCRIPTEN_KEEPALIVE int tgConvert(const char* picture, const char* output, int zoom, int centreX,
                                   int centreY, int lines, int sauce, int png) {
    convert::Options options;
    options.view = {int16_t(zoom), int16_t(centreX), int16_t(centreY), int16_t(lines)};
    options.output = output;
    options.sauce = sauce != 0;
    options.png = png != 0;
    convert::Outcome outcome = convert::convertPicture(picture, options);
    reason = outcome.reason;
    written = outcome.written;
    return outcome.ok ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* tgConvertReason() {
    return reason.c_str();
}

// The view of the last conversion, its centre held inside the picture as the preview holds
// it: 0 centre x, 1 centre y, 2 left, 3 right, 4 top, 5 bottom (screen pixels).
EMSCRIPTEN_KEEPALIVE int tgConvertView(int which) {
    const int16_t values[] = {ViewState.centreX, ViewState.centreY, ViewState.left,
                              ViewState.right,   ViewState.top,     ViewState.bottom};
    return which >= 0 && which < 6 ? values[which] : 0;
}

// The 320 x 200 screen the last conversion loaded, as the display shows it (640 x 400 RGBA).
EMSCRIPTEN_KEEPALIVE const uint8_t* tgConvertScreen() {
    static auto image = std::make_unique<DisplayImage>();
    static auto rgba = std::make_unique<uint8_t[]>(displayWidth * displayHeight * 4);
    RenderOptions options;
    options.pointer = false;
    renderDisplay(machine(), *image, options);
    uint8_t* out = rgba.get();
    for (uint32_t pixel : *image) {
        *out++ = uint8_t(pixel >> 16);
        *out++ = uint8_t(pixel >> 8);
        *out++ = uint8_t(pixel);
        *out++ = 255;
    }
    return rgba.get();
}

} // extern "C"
