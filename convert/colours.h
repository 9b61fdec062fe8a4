// A picture of colours (RGB, 8 bits a channel) as the program's state: each pixel's colour
// taken as its top six bits and matched to its own nearest text-cell candidate by the matching
// rule, held as a captured picture with a colour table that the unchanged matching and
// encoder turn back into those very candidates.
//
// The matching rule gives each 6-bit colour one candidate, the lowest-indexed of the nearest,
// so a picture's pixels fall on at most as many candidates as the table has distinct colours
// (286), and a candidate that is chosen is the first of its colour: its own colour, put in the
// picture's table, matches back to it. When the pixels fall on at most 256 candidates, one
// table of their colours holds the whole picture. Otherwise no single table can, and each line
// of the file gets a table of its own: the pixels a line's cells show are given the indices of
// a table of their (at most 79) candidates, matched for that line alone, and the encoder reads
// each line through its own table.
#pragma once

#include "convert/load.h"
#include "readgif/draw.h"

#include <string>

namespace convert {

// Loads the picture into the conversion: false with a reason only when a colour does not match
// back to its candidate, which the matching rule rules out.
bool loadColourScreen(Conversion& conversion, const readgif::RgbScreen& screen,
                      std::string& reason);

// The ANSI picture of `view` for a picture loaded by loadColourScreen.
bool encodeColourView(Conversion& conversion, const PreviewWindow& view, std::string& bytes,
                      std::string& reason);

} // namespace convert
