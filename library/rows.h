// Pictures of other formats, read row by row by their own libraries into the decoder's scaler,
// and from its screen of colours into the picture pipeline (captureColourScreen): the load
// entry's way for every picture that is not a GIF the program's own decoder reads.
#pragma once

#include "library/load.h"
#include "pictures/input.h"

// The picture of `format` on `input`, at its first byte: placed at the top left of a black
// screen, or brought down to fit as the decoder brings down a GIF, then placed as `placement`
// asks and captured.
LoadReport loadRows(pictures::Input& input, pictures::Format format, Conversion& conversion,
                    const Placement& placement);
