/*
 * Checks the text of the view options, stores accepted values in a View, and later hands that View
 * to a new context. A refused value leaves the View as it was, and the caller gets the message to
 * show.
 */
#include "convert/view_options.h"

#include "ground/command_line.h"

#include <charconv>

// The whole text must be the number: "2x" stops early and is refused, as are "+2", " 2" and a
// value too large for int. `value` may have changed even when the answer is false.
bool readNumber(std::string_view text, int& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size() && !text.empty();
}

namespace {

// In "160,100,5" the second part is "100,5", which readNumber refuses, so exactly one comma
// passes.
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

} // namespace

std::string readViewOption(int option, std::string_view value, View& view) {
    int n = 0;
    switch (option) {
    case 'z':
        if (!readNumber(value, n) || n < 1 || n > 4)
            return invalidArgument("--zoom", value, "a zoom of 1, 2, 3 or 4");
        view.zoom = int16_t(n);
        break;
    case 'c':
        if (!readCentre(value, view))
            return invalidArgument("--centre", value, "X,Y with X 0..319 and Y 0..199");
        break;
    case 'l':
        if (!readNumber(value, n) || (n != 50 && n != 25))
            return invalidArgument("--lines", value, "50 or 25");
        view.lines = int16_t(n);
        break;
    }
    return {};
}

// The caller owns the context, which tg_free releases. A null result comes with `why` filled in;
// otherwise `why` is untouched.
FaceContext faceContextFor(const View& view, const Placement& placement, std::string& why) {
    FaceContext context(tg_new(), tg_free);
    if (context == nullptr) {
        why = tg_strerror(TG_ERROR_NO_MEMORY);
        return context;
    }
    tg_context* ctx = context.get();
    tg_set_zoom(ctx, view.zoom);
    tg_set_lines(ctx, view.lines);
    tg_set_centre(ctx, view.centreX, view.centreY);
    tg_set_placement(ctx,
                     (placement.fit ? TG_PLACE_FIT : 0) | (placement.middle ? TG_PLACE_MIDDLE : 0));
    return context;
}
