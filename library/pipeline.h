// The picture pipeline as values: a decoded screen and its colour table in, the bytes of the
// ANSI picture of a view out, through the steps the interactive program takes (capture, the
// candidates and the matching of the picture's colours, the view's bounds, the encoder). What
// must last from one step to the next is held in a context, one a picture: nothing else is
// kept between calls, so pictures may be converted on several threads at once.
#pragma once

#include "library/encoder.h"
#include "library/header.h"

#include <array>
#include <cstdint>
#include <string>

// A screen of colours, 3 bytes (red, green, blue, 0..255) a pixel, row by row.
using PictureColourScreen = std::array<uint8_t, 3 * 320 * 200>;

// One picture's conversion. About 220 KB: keep it on the heap.
struct PictureContext {
    PictureIndices captured;
    std::array<ShadeCandidate, candidateSlots> candidates;
    int16_t candidateCount;
    // tables[0] for the whole picture, or after captureLine one a line: tables[row].
    std::array<MatchTable, 50> tables;
    bool tablePerLine;
    // For a screen of colours: each pixel's candidate, and whether the lines of a view need
    // tables of their own (see captureColourScreen).
    std::array<int16_t, 320 * 200> candidateOfPixel;
    bool lineTables;
};

// A context as a fresh program has it: nothing captured, every table zero, the candidates of
// the 16 text colours built.
void startPicture(PictureContext& context);

// The decoded screen becomes the picture, and its colours 0..colours.lastIndex are matched to
// their candidates in tables[0]; an index above lastIndex keeps the candidate it had (0 in a
// fresh context), as in the interactive program.
void captureScreen(PictureContext& context, const PictureIndices& decoded,
                   const PictureColours& colours);

// For a picture whose pixels fall on more candidates than one table holds: the pixels that the
// cells of preview row `row` show are given `indices` (one for each of the 79 cells, into
// `colours`), and the colours of that line matched in a table of its own, which the encoder
// then reads for that line alone. A line's pixels are no other line's, so the lines of one
// view are set one after another before the encoding.
void captureLine(PictureContext& context, const PreviewWindow& view, int16_t row,
                 const std::array<uint8_t, 79>& indices, const PictureColours& colours);

// A screen of colours (a picture of another format, drawn by the decoder's scaler) as the
// captured picture: each pixel's colour taken as its top six bits and matched to its own
// nearest candidate by the matching rule, held with a colour table that the unchanged matching
// and encoder turn back into those very candidates.
//
// The matching rule gives each 6-bit colour one candidate, the lowest-indexed of the nearest,
// so a picture's pixels fall on at most as many candidates as the table has distinct colours
// (286), and a candidate that is chosen is the first of its colour: its own colour, put in the
// picture's table, matches back to it. When the pixels fall on at most 256 candidates, one
// table of their colours holds the whole picture. Otherwise no single table can, and each line
// of a view gets a table of its own when the view is encoded (captureLine): the pixels a
// line's cells show are given the indices of a table of their (at most 79) candidates, matched
// for that line alone.
//
// False, with why, only when a colour does not match back to its candidate, which the
// matching rule rules out.
bool captureColourScreen(PictureContext& context, const PictureColourScreen& screen,
                         std::string& why);

// A view as the library's callers give it: zoom 1..4 (picture pixels a cell side), the centre
// on the 320 x 200 screen, 50 or 25 lines.
struct View {
    int16_t zoom = 4;
    int16_t centreX = 160;
    int16_t centreY = 100;
    int16_t lines = 50;
};

// The preview's window for `view` (whose zoom 1..4 is the preview's 0..3 plus one): the centre
// moved inside the picture as the preview's redraw moves it. A zoom outside 1..4 is held to it
// and any number of lines but 25 is taken as 50, so that every window made here lies inside
// the picture, whatever a front end hands it.
PreviewWindow windowOf(const View& view);

// The ANSI picture of `view` through the encoder, handed to `out` as the interactive save
// writes it; for a screen of colours whose lines need tables of their own, the view's lines
// are captured first. `failed`, with its cause, when a line's colour does not match back to its
// candidate, which the matching rule rules out.
FileReport encodePicture(PictureContext& context, const PreviewWindow& view, AnsiSink& out);

// The same into `bytes`, the file's whole content.
FileReport encodePictureBytes(PictureContext& context, const PreviewWindow& view,
                              std::string& bytes);
