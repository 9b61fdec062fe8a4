// Loading a picture as the interactive program loads it, and setting up a view of it as the
// preview would show it, as values handed to the picture pipeline: no screen, no keys, no
// emulated machine.
#pragma once

#include "ansi/pipeline.h"
#include "convert/placement.h"
#include "readgif/decode.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

struct LoadReport {
    bool ok = true;
    std::string why; // why the picture cannot be read, in words
};

// One picture's conversion: the pipeline's context and the screen the decoder draws. Some
// 290 KB, one a picture, on the heap (make); nothing of it is shared.
struct Conversion {
    PictureContext picture;
    readgif::Screen decoded;

    // A conversion started as a fresh program starts.
    static std::unique_ptr<Conversion> make();
};

// A library's one-line message as the reason after "program: file: ": "Not a GIF file" is
// "not a GIF file".
std::string asReason(const char* message);

// A GIF through the header check (on its GIF87a form), the decoder, the capture and the
// matching of its colours. A file the decoder finds damaged is refused. The decoder's screen
// is placed as `placement` asks before it is captured.
LoadReport loadGif(const std::string& path, Conversion& conversion,
                   const Placement& placement = {});

// What the command line calls a view: zoom 1..4 (picture pixels a cell side), the centre on
// the 320 x 200 screen, 50 or 25 lines.
struct View {
    int16_t zoom = 4;
    int16_t centreX = 160;
    int16_t centreY = 100;
    int16_t lines = 50;
};

// The preview's window for `view`, its centre moved inside the picture as the preview's redraw
// moves it.
PreviewWindow windowOf(const View& view);
