// The readers' common ground: where the bytes come from, and the limits every reader checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>

#include "pictures/pictures.h"

namespace pictures {

// An open file, or a block of memory when file is null. Readers pull bytes from it in order.
struct Input {
    std::FILE* file = nullptr;
    const uint8_t* data = nullptr; // the whole block, for readers that take memory whole
    size_t size = 0;
    size_t position = 0; // within the block
    bool failed = false; // the file could not be read (not its end)

    // Reads up to count bytes; fewer at the end of the data.
    size_t read(void* into, size_t count);
};

// A block of bytes that reports a failed allocation instead of throwing.
class Buffer {
  public:
    bool allocate(size_t count) {
        bytes.reset(new (std::nothrow) uint8_t[count > 0 ? count : 1]);
        return bytes != nullptr;
    }
    uint8_t* data() const { return bytes.get(); }

  private:
    std::unique_ptr<uint8_t[]> bytes;
};

// The readers ask for a few kilobytes at a time, which stdio's own 4 KB buffer made tens of
// thousands of system calls for a large picture: a file is read through a buffer of this size.
constexpr size_t readBlock = size_t{64} << 10;

// A sink as a reader calls it, remembering whether it asked to stop.
struct Delivery {
    RowSink& sink;
    bool stopped = false;

    bool begin(const PictureInfo& info) {
        stopped = stopped || !sink.begin(info);
        return !stopped;
    }
    bool row(int y, const uint8_t* pixels) {
        stopped = stopped || !sink.row(y, pixels);
        return !stopped;
    }
};

// The size of the whole data in bytes, a file left at its first byte; -1 when the file cannot
// be measured.
int64_t inputSize(Input& input);

// Fault::tooLarge for a picture beyond maxSide or the given pixel limit, else Fault::none.
Fault checkSize(int64_t width, int64_t height, int64_t pixelLimit);

// The size of the whole data in bytes, measured without moving a file's position; 0 for an
// input that cannot be measured (a pipe).
int64_t storedSize(const Input& input);

// Whether this process reads one picture on its own (allowSecondThread).
bool secondThreadWanted();

// The memory a reading of the input may take (memoryBudget of its size; the floor for an
// input that cannot be measured), and Fault::tooLarge when holding `bytes` at once is beyond
// it, else Fault::none.
int64_t readingBudget(const Input& input);
Fault checkMemory(int64_t bytes, const Input& input);

// colour * alpha / 255, rounded: a pixel composited onto black.
inline uint8_t ontoBlack(int colour, int alpha) {
    return static_cast<uint8_t>((colour * alpha + 127) / 255);
}

// The reader of `format` on input positioned at its first byte: for a caller that has opened
// the file and told its format itself (formatOf), so that neither is done twice.
Fault readFormat(Input& input, Format format, RowSink& sink);

// The readers, each taking input positioned at the file's first byte.
Fault readPng(Input& input, RowSink& sink);
Fault readJpeg(Input& input, RowSink& sink);
Fault readWebp(Input& input, RowSink& sink);
Fault readBmp(Input& input, RowSink& sink);
Fault readTiff(Input& input, RowSink& sink);
Fault readGif(Input& input, RowSink& sink);

} // namespace pictures
