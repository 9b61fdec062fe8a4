// The picture pipeline as values: a decoded screen and its colour table in, the bytes of the
// ANSI picture of a view out, through the steps the interactive program takes (capture, the
// candidates and the matching of the picture's colours, the view's bounds, the encoder). What
// must last from one step to the next is held in a context, one a picture: nothing else is
// kept between calls, so pictures may be converted on several threads at once.
#pragma once

#include "ansi/encoder.h"
#include "loader/header.h"

#include <array>
#include <cstdint>
#include <string>

// One picture's conversion. About 90 KB: keep it on the heap.
struct PictureContext {
    PictureIndices captured;
    std::array<ShadeCandidate, candidateSlots> candidates;
    int16_t candidateCount;
    // tables[0] for the whole picture, or after matchLine one a line: tables[row].
    std::array<MatchTable, 50> tables;
    bool tablePerLine;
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

// The preview's window for zoom level 0..3, layout80x50 or layout80x25, and a centre on the
// 320 x 200 screen: the centre moved inside the picture as the preview's redraw moves it.
PreviewWindow viewWindow(int16_t zoom, int16_t rowStep, int16_t centreX, int16_t centreY);

// The ANSI picture of `view` through the encoder, handed to `out` as the interactive save
// writes it.
FileReport encodePicture(const PictureContext& context, const PreviewWindow& view, AnsiSink& out);

// The same into `bytes`, the file's whole content.
FileReport encodePictureBytes(const PictureContext& context, const PreviewWindow& view,
                              std::string& bytes);
