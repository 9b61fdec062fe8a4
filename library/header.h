// Reading and checking the picture file's header and colour table: the logical screen
// descriptor, the global table, the first image descriptor and its local table. The image data
// is left to the decoder.
#pragma once

#include "library/values.h"

#include <array>
#include <cstdint>

// Where the header's bytes come from: n bytes at a 1-based position, and the next n bytes after
// the last read. Nothing tests for the end of the file: past it, both read zeros.
class PictureReads {
  public:
    virtual void readAt(int32_t position, int16_t count, uint8_t* into) = 0;
    virtual void readNext(int16_t count, uint8_t* into) = 0;

  protected:
    ~PictureReads() = default;
};

// The picture's colour table as the header gives it: its colours (each channel's top six
// bits), the last index of the table that applies, and its brightest and darkest entries.
struct PictureColours {
    std::array<Colour, 256> palette{};
    int16_t lastIndex = 0;
    int16_t brightest = 0;
    int16_t darkest = 0;
};

enum class HeaderCheck : int16_t {
    accepted,
    noImageSeparator, // the byte after the screen descriptor and global table is not 44 (',')
    imageTooLarge,    // the first image is wider or taller than the logical screen
};

// Reads the header in file order and sets colours.lastIndex from the table size field that
// applies (the local table's when there is one), and the palette and the brightest and darkest
// entries from each table present; with no table these keep what they held. Sizes are compared
// as the signed 16-bit values the file holds. Reading stops at the first failed check.
HeaderCheck checkPictureHeader(PictureReads& reads, PictureColours& colours);

// Reads colours.lastIndex + 1 colour triples (R, G, B) into the palette, each byte kept as its
// top six bits, and sets the brightest and darkest entries to the first with the largest and
// the smallest R + G + B.
void readColourTable(PictureReads& reads, PictureColours& colours);
