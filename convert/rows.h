// Pictures of other formats, read row by row by their own libraries into the decoder's scaler,
// and from its screen of colours into the picture pipeline (captureColourScreen).
#pragma once

#include "convert/load.h"

#include <string>

// A PNG, JPEG, WebP, BMP or TIFF picture (or any other the readers take): placed at the top
// left of a black screen, or brought down to fit as the decoder brings down a GIF.
// The screen is placed as `placement` asks before it is captured.
LoadReport loadRows(const std::string& path, Conversion& conversion,
                    const Placement& placement = {});
