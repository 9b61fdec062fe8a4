// What every picture reader harness holds each answer to: a sink that checks the calls'
// order and bounds and reads the ends of every row (so that the sanitizers see a short row),
// and the rule that a reading without a fault delivered every row. A broken rule stops the
// fuzzer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pictures/input.h"

inline void require(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

class CheckingSink : public pictures::RowSink {
  public:
    explicit CheckingSink(int stopAfter) : stopAfter(stopAfter) {}

    bool begin(const pictures::PictureInfo& picture) override {
        require(!began);
        began = true;
        info = picture;
        require(info.width >= 1 && info.height >= 1);
        require(info.width <= pictures::maxSide && info.height <= pictures::maxSide);
        require(int64_t(info.width) * info.height <= pictures::streamedPixelLimit);
        require(info.fileWidth >= info.width && info.fileHeight >= info.height);
        require(info.colourCount >= 0 && info.colourCount <= 256);
        return stopAfter != 0;
    }

    bool row(int y, const uint8_t* pixels) override {
        require(began && y == rows && y < info.height);
        // The first and the last byte of a row are read, so that the sanitizers see a row
        // shorter than its width; indices are each checked against the table.
        int bytes = info.colourCount > 0 ? info.width : 3 * info.width;
        checksum += pixels[0] + pixels[bytes - 1];
        for (int i = 0; i < bytes && info.colourCount > 0; ++i) {
            require(pixels[i] < info.colourCount);
        }
        ++rows;
        return stopAfter < 0 || rows < stopAfter;
    }

    // After the reading: a fault-free reading that was not stopped gave every row.
    void finish(pictures::Fault fault) const {
        bool stopped = stopAfter >= 0 && (stopAfter == 0 ? began : rows == stopAfter);
        if (fault == pictures::Fault::none && !stopped) {
            require(began && rows == info.height);
        }
    }

  private:
    int stopAfter;
    bool began = false;
    int rows = 0;
    unsigned checksum = 0;
    pictures::PictureInfo info;
};

// Reads data with the given reader twice: whole, and stopping after a few rows, asking for a
// smaller picture the second time (so that JPEG and WebP scale).
template <typename Reader> void fuzzReader(Reader read, const uint8_t* data, size_t size) {
    {
        pictures::Input input;
        input.data = data;
        input.size = size;
        CheckingSink sink(-1);
        sink.finish(read(input, sink));
    }
    {
        pictures::Input input;
        input.data = data;
        input.size = size;
        struct Smaller : CheckingSink {
            using CheckingSink::CheckingSink;
            pictures::Size wantedSize(pictures::Size file) override {
                return {file.width / 5, file.height / 5};
            }
        } sink(size % 7);
        sink.finish(read(input, sink));
    }
}
