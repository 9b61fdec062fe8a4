#include "ground/shades.h"

#include <cstdlib>

namespace {

struct MixCurve {
    int16_t middle; // the medium shade's level
    int16_t step;   // how far the dark and light shades lie from it
};

// A shade shows brighter than the mean of its two levels; how much depends on the pair.
MixCurve mixCurve(int16_t f, int16_t b) {
    bool touchesBlack = f == 0 || b == 0;
    switch (std::abs(f - b)) {
    case 21:
        if (touchesBlack) {
            return {14, 3};
        }
        return f == 21 || b == 21 ? MixCurve{33, 4} : MixCurve{54, 4};
    case 42:
        return {touchesBlack ? int16_t{28} : int16_t{46}, 8};
    default:
        return {42, 10};
    }
}

} // namespace

int16_t mixChannel(int16_t fgLevel, int16_t bgLevel, int16_t shade) {
    if (fgLevel == bgLevel) {
        return fgLevel;
    }
    MixCurve curve = mixCurve(fgLevel, bgLevel);
    // The dark shade leans toward the foreground, the light shade toward the background.
    int16_t towardBackground = fgLevel < bgLevel ? curve.step : int16_t(-curve.step);
    switch (shade) {
    case darkShade:
        return curve.middle - towardBackground;
    case lightShade:
        return curve.middle + towardBackground;
    default:
        return curve.middle;
    }
}
