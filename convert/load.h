// Loading a picture into the program's state as the interactive program loads it, and setting
// up a view of it as the preview would show it, without a screen or keys.
#pragma once

#include <cstdint>
#include <string>

namespace convert {

struct LoadReport {
    bool ok = true;
    std::string reason;   // why the picture cannot be read, in words
    bool colours = false; // loaded as a picture of colours (convert/colours.h)
};

// A library's one-line message as the reason after "program: file: ": "Not a GIF file" is
// "not a GIF file".
std::string asReason(const char* message);

// The state of a fresh start: every table cleared, the base palette, the 256-colour mode.
void resetProgram();

// A GIF through the header check (on its GIF87a form), the decoder, the capture and the
// matching of its colours. A file the decoder finds damaged is refused.
LoadReport loadGif(const std::string& path);

// What the command line calls a view: zoom 1..4 (picture pixels a cell side), the centre on
// the 320 x 200 screen, 50 or 25 lines.
struct View {
    int16_t zoom = 4;
    int16_t centreX = 160;
    int16_t centreY = 100;
    int16_t lines = 50;
};

// ViewState for `view`, its centre moved inside the picture as the preview's redraw moves it.
void setView(const View& view);

} // namespace convert
