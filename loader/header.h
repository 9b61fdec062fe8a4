// Reading and checking the picture file's header and colour table: the logical screen
// descriptor, the global table, the first image descriptor and its local table. The image data
// is left to the decoder.
#pragma once

#include "driver/stage.h"

#include <cstdint>

// Where the header's bytes come from: n bytes at a 1-based position, and the next n bytes after
// the last read. Nothing tests for the end of the file: past it, both read zeros.
struct PictureReads {
    void (*readAt)(int32_t position, int16_t count, uint8_t* into);
    void (*readNext)(int16_t count, uint8_t* into);
};

// The picture file open on channel 2.
extern const PictureReads pictureFileReads;

enum class HeaderCheck : int16_t {
    Accepted,
    NoImageSeparator, // the byte after the screen descriptor and global table is not 44 (',')
    ImageTooLarge,    // the first image is wider or taller than the logical screen
};

// Reads the header in file order and sets paletteLastIndex from the table size field that
// applies (the local table's when there is one), and GifPalette, brightestIndex and
// darkestIndex from each table present; with no table these keep what they held. Sizes are
// compared as the signed 16-bit values the file holds. Reading stops at the first failed check.
HeaderCheck checkPictureHeader(const PictureReads& reads);

// Reads paletteLastIndex + 1 colour triples (R, G, B) into GifPalette, each byte kept as its top
// six bits, and sets brightestIndex and darkestIndex to the first entries with the largest and
// the smallest R + G + B.
void readColourTable(const PictureReads& reads);

// Opens pictureSpec on channel 2, checks it and loads its colour table, closes it, and goes on
// to decodeAndCapture. A file that fails a check ends the program through showPictureError,
// with the file still open (the end of the program closes it).
Stage readPictureHeader();
