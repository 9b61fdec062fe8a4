/*
 * Writes registers 0 to paletteLastIndex from GifPalette, or through ColourMatch from
 * CandidateTable, which must both be filled before the matched colours are shown.
 */
#include "colour/display.h"

#include "platform/platform.h"
#include "state/state.h"

namespace {

void setRegister(int16_t index, const Colour& rgb) {
    setPaletteEntry(index, rgb[0], rgb[1], rgb[2]);
}

} // namespace

void applyGifPalette() {
    for (int16_t k = 0; k <= paletteLastIndex; ++k) {
        setRegister(k, GifPalette[k]);
    }
}

void applyAnsiPalette() {
    for (int16_t k = 0; k <= paletteLastIndex; ++k) {
        setRegister(k, CandidateTable[ColourMatch[k]].rgb);
    }
}

void togglePaletteMode() {
    PaletteMode = PaletteMode == pictureColours ? matchedColours : pictureColours;
    if (PaletteMode == pictureColours) {
        applyGifPalette();
    } else {
        applyAnsiPalette();
    }
}

void enterPictureColours() {
    // Any mode other than matchedColours skips the register writes and still ends as
    // pictureColours.
    if (PaletteMode == matchedColours) {
        applyGifPalette();
    }
    PaletteMode = pictureColours;
}
