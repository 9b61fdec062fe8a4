// Loading the colour registers with the picture's own colours or with the colours of their
// matched text-cell candidates, and switching between the two (PaletteMode pictureColours and
// matchedColours). Only registers 0..paletteLastIndex are touched.
#pragma once

// Registers 0..paletteLastIndex to GifPalette; PaletteMode is left alone.
void applyGifPalette();
// Registers 0..paletteLastIndex to the colours of their matched candidates; PaletteMode is
// left alone.
void applyAnsiPalette();
// pictureColours becomes matchedColours and shows them; any other mode becomes pictureColours
// and shows the picture's colours.
void togglePaletteMode();
// On entering the overview or opening the preview: the picture's colours come back if the
// matched ones are showing, and PaletteMode is pictureColours afterwards.
void enterPictureColours();
