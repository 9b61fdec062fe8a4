// Readers of picture files: PNG (libspng), JPEG (libjpeg-turbo), WebP (libwebp), BMP (SDL's
// loader), TIFF (libtiff) and GIF (giflib), each format told by its first bytes, its rows
// handed top to bottom to a sink, so that a picture passes through in memory that follows its
// width where the format allows.
//
// What a reader hands on, whatever the file stores:
// - 8 bits a channel. 16-bit samples give their top 8 bits; 1-, 2- and 4-bit greys are
//   spread over 0..255 (a 1-bit grey is 0 or 255); grey becomes equal red, green and blue.
// - No transparency. Every pixel is shown composited onto black, the screen's background:
//   an alpha channel scales the colour by alpha / 255 (rounded), and a PNG's tRNS chunk does
//   the same to its palette entries and makes its one transparent grey or colour black. A
//   GIF's transparent index keeps its table colour, as a GIF87a reader shows it.
// - TIFF comes through libtiff's RGBA interface: always RGB (a palette TIFF too), 16-bit
//   samples rounded to 8 bits by libtiff, alpha composited onto black by libtiff.
// - Values as stored: gamma (gAMA), chromaticities, sRGB intents and ICC profiles are
//   ignored, as are a JPEG's and a PNG's Exif orientation.
// - A picture stored as a table of at most 256 colours and indices (a palette PNG, a GIF, an
//   8-bit BMP) comes as that table and its indices, unchanged: the result of reading it is its
//   own table and indices. Everything else comes as RGB.
//
// Errors are never printed: they come back as a Fault, whose text the caller prints as
// `program: file: reason`. A fault after rows were handed on means the picture was damaged
// part way: what was handed on is not to be used.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pictures {

// A file's format, from its first bytes (never from its name).
enum class Format : uint8_t { unknown, gif, png, jpeg, webp, bmp, tiff };

// The format of a file that begins with these bytes; 18 bytes are enough to tell every one.
Format formatOf(const uint8_t* bytes, size_t count);

// Its name for messages: "GIF", "PNG", "JPEG", "WebP", "BMP", "TIFF"; "" for unknown.
const char* formatName(Format format);

// What stopped a reading.
enum class Fault : uint8_t {
    none,
    cannotOpen,  // the file cannot be opened or read, or is no ordinary file
    notPicture,  // the file is no picture of a format read here
    damaged,     // the file is damaged or ends too soon
    tooLarge,    // the picture is larger than is sane (see the limits below)
    unsupported, // a variant this build's library cannot read (12-bit JPEG, an odd TIFF)
    noMemory,
};

// The reason for standard error, starting with a capital: "Damaged or cut picture file".
const char* faultText(Fault fault);

// Bounds against pictures that would take unbounded memory or time (decompression bombs):
// a picture beyond them is refused with Fault::tooLarge before its pixels are allocated.
// Rows that stream (non-interlaced PNG, baseline JPEG) may be up to maxSide wide and make up
// streamedPixelLimit pixels in all, which bounds the time; pictures that must be held whole
// (interlaced PNG, progressive JPEG, WebP, BMP, TIFF, an interlaced GIF's screen) may make up
// wholePixelLimit pixels.
constexpr int maxSide = 65535;
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr int64_t streamedPixelLimit = int64_t{1} << 28; // 16384 x 16384
constexpr int64_t wholePixelLimit = int64_t{1} << 25;    // 32 MiB pixels
#else
// The fuzzing build looks for faults in how a file is read, which small pictures show as well
// as large ones: its limits are smaller, so that no input costs more than a few milliseconds.
constexpr int64_t streamedPixelLimit = int64_t{1} << 20;
constexpr int64_t wholePixelLimit = int64_t{1} << 18;
#endif
// What a reading may hold at once (a picture held whole, a TIFF's strips, a JPEG's
// coefficients, the libraries' own buffers) follows the file's size: memoryFloor for any file,
// memoryPerFileByte times its size for a larger one, never more than memoryCeiling. A file
// that asks for more claims far more pixels than its bytes can describe (a decompression bomb)
// and is refused as too large. The floor leaves a process reading a file of under 1 MB within
// 64 MB, with the 8 MB the program and the conversion hold beside the reading.
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr int64_t memoryFloor = int64_t{56} << 20;
#else
constexpr int64_t memoryFloor = int64_t{4} << 20;
#endif
constexpr int64_t memoryPerFileByte = 56;
constexpr int64_t memoryCeiling = int64_t{256} << 20;

// The memory a file of fileSize bytes may take to read.
constexpr int64_t memoryBudget(int64_t fileSize) {
    int64_t scaled =
        fileSize > memoryCeiling / memoryPerFileByte ? memoryCeiling : fileSize * memoryPerFileByte;
    return scaled < memoryFloor ? memoryFloor : scaled;
}

// Undoing a PNG's row filters takes time in proportion to the rows' bytes, however well the
// file compresses them: an 818 KB file of 16384 x 16384 Paeth-filtered RGB rows holds 805 MB
// of them, 2.6 s to read here. Paeth rows are the slowest, 3.3 ns a byte for 8-bit RGB (SSE2)
// and 3.8 ns for 16-bit grey (no SIMD filter); every file may have filterFloor bytes of rows
// (1.5 s at most; 8-bit grey, 4.8 ns a byte, stays within 1.3 s by streamedPixelLimit), and a
// file of more than 1 MiB filterBytesPerFileByte times its size. A
// photograph's rows are a few times its file's size and a flat drawing's a hundred or two: a
// smaller file that asks for more is a decompression bomb for the processor.
constexpr int64_t filterFloor = int64_t{384} << 20;
constexpr int64_t filterBytesPerFileByte = 384;

// The bytes of rows a PNG file of fileSize bytes may have.
constexpr int64_t filterBudget(int64_t fileSize) {
    constexpr int64_t largest = int64_t{1} << 40; // beyond any file, and no overflow
    int64_t scaled = (fileSize < largest ? fileSize : largest) * filterBytesPerFileByte;
    return scaled < filterFloor ? filterFloor : scaled;
}

struct Colour {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

struct Size {
    int width = 0;
    int height = 0;
};

// What a reader knows before the first row.
struct PictureInfo {
    Format format = Format::unknown;
    // The rows handed on: height rows of width pixels each.
    int width = 0;
    int height = 0;
    // The picture as the file stores it; larger than width x height when the reader brought it
    // down on the way (see RowSink::wantedSize).
    int fileWidth = 0;
    int fileHeight = 0;
    // 0: rows of RGB, 3 bytes a pixel. 1..256: rows of indices, one byte a pixel, each below
    // colourCount, into colours (entries from colourCount on are black).
    int colourCount = 0;
    std::array<Colour, 256> colours{};
};

// Where a reader hands its picture. The calls come in order: wantedSize (perhaps), begin, then
// rows 0, 1, ... height - 1, one each, unless a call returns false (the reading then stops and
// returns Fault::none) or the file is found damaged.
class RowSink {
  public:
    virtual ~RowSink() = default;
    // The smallest picture that serves, given the file's own size: a reader that can bring the
    // picture down while decoding delivers the smallest size it can that is no smaller than
    // this in either direction (JPEG by halving up to three times in its DCT, WebP by powers
    // of two through libwebp's averaging scaler; the other formats always come whole). The
    // default, 0 x 0, asks for the file's own size.
    virtual Size wantedSize(Size fileSize) {
        (void)fileSize;
        return {};
    }
    // Once, before the first row.
    virtual bool begin(const PictureInfo& info) = 0;
    // Row y (0 = top): info.width pixels, valid during the call only.
    virtual bool row(int y, const uint8_t* pixels) = 0;
};

// A process that reads one picture on its own (not one job of a batch, whose other jobs keep
// the other processors busy) may let a reader decode on a second thread where its library
// can: libwebp then filters rows beside parsing the next ones. The reader does so only while
// the machine has a processor idle. Off until allowed.
void allowSecondThread(bool allowed);

// Reads the picture in the file at path, of any format above. Rows come as soon as they are
// decoded. A GIF comes as its first image placed on its logical screen, index 0 wherever the
// image does not reach and the part of it outside the screen dropped, in the table that image
// uses: this is for writing a GIF anew (writeInteractiveGif), while a GIF to be shown goes
// through the program's own decoder (readgif), whose screen the interactive program shows.
Fault readPicture(const char* path, RowSink& sink);

// The same for a file held in memory (the fuzzers' way in).
Fault readPictureMemory(const uint8_t* data, size_t size, RowSink& sink);

} // namespace pictures
