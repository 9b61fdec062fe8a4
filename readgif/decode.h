// The decoder behind readgif: draws the first image of a GIF file onto the 320 x 200 screen as
// colour-table indices, row by row from the top, each row left to right.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <gif_lib.h>

namespace readgif {

constexpr int screenWidth = 320;
constexpr int screenHeight = 200;
using Screen = std::array<uint8_t, screenWidth * screenHeight>;

// What stopped the decoding; everything but `none` is a damaged or unreadable file.
enum class Fault : uint8_t {
    none,
    cannotOpen, // the file cannot be opened or is no ordinary file
    notGif,     // the signature does not start with GIF
    fileCut,    // the file ends inside the screen descriptor, a table or an image descriptor
    badBlock,   // a byte where a block should start is none of ',', '!' or ';'
    noImage,    // the trailer comes before any image
    zeroSize,   // the first image has no pixels
    dataCut,    // the image data ends before the last row
    badData,    // the image data holds an impossible LZW code or code size
    outside,    // the first image reaches beyond the logical screen
    noTrailer,  // the file ends after the image without its trailer
    noMemory,
};

// The one-line message for standard error.
const char* faultText(Fault fault);

// Where giflib reads the file from: an open file descriptor read a block at a time into a
// buffer, or a block of memory when descriptor is -1. next and left are the bytes not yet
// handed to giflib.
struct Source {
    int descriptor = -1;
    const uint8_t* next = nullptr;
    size_t left = 0;
    bool ended = false;  // a read came short: the data ran out
    bool failed = false; // the file could not be read at all (a directory, say)
    // giflib asks for a byte or a data block (up to 255 bytes) at a time: the file is read in
    // large blocks into here and handed out from memory.
    std::array<uint8_t, 1 << 16> block;
};

// An interlaced image's four passes over its rows: the first row of each, and its step.
constexpr std::array<int, 4> passStart = {0, 4, 2, 1};
constexpr std::array<int, 4> passStep = {8, 8, 4, 2};

// The colour table the current image of gif uses: its local one, else the global one; null
// when it has neither.
inline const ColorMapObject* imageTable(const GifFileType* gif) {
    return gif->Image.ColorMap != nullptr ? gif->Image.ColorMap : gif->SColorMap;
}

// Opens a GIF reading from source, which must outlive it, and reads its screen descriptor and
// global table; null (with fault set) when that fails.
GifFileType* openGif(Source& source, Fault& fault);

// Reads the blocks of gif, opened by openGif, up to and including the first image descriptor,
// skipping extensions; the descriptor is then in gif->Image.
Fault findFirstImage(GifFileType* gif);

// Clears screen and draws the first image of gif, opened by openGif (or by giflib's own
// openers, which leave an LZW code size above 8 looking like a cut file). Rows not finished
// when the file turns out damaged stay 0. Leaves gif open.
Fault decodeGif(GifFileType* gif, Screen& screen);

// Opens, decodes and closes a GIF file.
Fault decodeFile(const char* path, Screen& screen);

// Decodes the GIF read from an open file descriptor, from where it stands; leaves it open.
Fault decodeDescriptor(int descriptor, Screen& screen);

// Opens, decodes and closes a GIF file held in memory.
Fault decodeMemory(const uint8_t* data, size_t size, Screen& screen);

} // namespace readgif
