// The picture header check over any bytes, read from memory as the DOS file services read a
// file: bytes past the end are 0. Besides what the sanitizers watch, every result is held
// against a plain reading of the same bytes; a difference stops the fuzzer.
#include "loader/header.h"
#include "state/state.h"

#include <cstddef>
#include <cstdint>

namespace {

const uint8_t* fileData;
size_t fileSize;
int64_t position; // 0-based

void copyOut(int16_t count, uint8_t* into) {
    for (int16_t i = 0; i < count; ++i) {
        int64_t at = position + i;
        into[i] = at >= 0 && uint64_t(at) < fileSize ? fileData[at] : 0;
    }
    position += count;
}

void memoryReadAt(int32_t at, int16_t count, uint8_t* into) {
    position = int64_t(at) - 1;
    copyOut(count, into);
}

void memoryReadNext(int16_t count, uint8_t* into) {
    copyOut(count, into);
}

class MemoryReads final : public PictureReads {
  public:
    void readAt(int32_t at, int16_t count, uint8_t* into) override {
        memoryReadAt(at, count, into);
    }
    void readNext(int16_t count, uint8_t* into) override { memoryReadNext(count, into); }
};

uint8_t byteAt(size_t i) {
    return i < fileSize ? fileData[i] : 0;
}

int16_t signedWordAt(size_t i) {
    return int16_t(uint16_t(byteAt(i) | byteAt(i + 1) << 8));
}

void require(bool holds) {
    if (!holds)
        __builtin_trap();
}

constexpr Colour untouched{-1, -1, -1};

// What a table at 0-based offset `at` of `entries` colours makes of the expected results.
struct Expected {
    std::array<Colour, 256> palette;
    int16_t lastIndex = -1, brightest = -1, darkest = -1;

    void table(size_t at, int entries) {
        lastIndex = int16_t(entries - 1);
        int smallest = 1000, largest = -1;
        for (int i = 0; i < entries; ++i) {
            Colour c;
            for (int k = 0; k < 3; ++k)
                c[k] = int16_t(byteAt(at + size_t(3 * i + k)) / 4);
            palette[i] = c;
            int sum = c[0] + c[1] + c[2];
            if (sum < smallest)
                smallest = sum, darkest = int16_t(i);
            if (sum > largest)
                largest = sum, brightest = int16_t(i);
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fileData = data;
    fileSize = size;
    position = 0;
    GifPalette.fill(untouched);
    paletteLastIndex = brightestIndex = darkestIndex = -1;

    MemoryReads memoryReads;
    HeaderCheck check = checkPictureHeader(memoryReads);

    Expected expected;
    expected.palette.fill(untouched);
    uint8_t screenFlags = byteAt(10);
    int globalEntries = 2 << (screenFlags & 7);
    expected.lastIndex = int16_t(globalEntries - 1);
    size_t image = 13;
    if (screenFlags & 0x80) {
        expected.table(13, globalEntries);
        image += size_t(3 * globalEntries);
    }
    HeaderCheck verdict = HeaderCheck::accepted;
    if (byteAt(image) != 44) {
        verdict = HeaderCheck::noImageSeparator;
    } else if (!(signedWordAt(6) >= signedWordAt(image + 5) &&
                 signedWordAt(8) >= signedWordAt(image + 7))) {
        verdict = HeaderCheck::imageTooLarge;
    } else if (byteAt(image + 9) & 0x80) {
        expected.table(image + 10, 2 << (byteAt(image + 9) & 7));
    }

    require(check == verdict);
    require(paletteLastIndex == expected.lastIndex);
    require(GifPalette == expected.palette);
    require(brightestIndex == expected.brightest);
    require(darkestIndex == expected.darkest);
    return 0;
}
