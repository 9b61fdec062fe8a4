#include "tests/support/flat_gif.h"

#include <algorithm>

namespace {

constexpr int minimumCodeSize = 2;
constexpr int clearCode = 1 << minimumCodeSize;
constexpr int endCode = clearCode + 1;
constexpr int firstFreeCode = clearCode + 2;
constexpr int lastCode = 4095;

// Codes packed least significant bit first into sub-blocks of up to 255 bytes, with the code
// width following the decoder's: one bit more once the next code to define needs it.
class CodeWriter {
  public:
    explicit CodeWriter(std::vector<uint8_t>& file) : file(file) {}

    void clear() {
        put(clearCode);
        nextEntry = firstFreeCode;
        width = minimumCodeSize + 1;
        first = true;
    }
    // Writes a code; every code after the first behind a clear defines the next entry.
    void put(int code) {
        bits |= uint64_t(code) << bitCount;
        bitCount += width;
        while (bitCount >= 8) {
            byte(static_cast<uint8_t>(bits));
            bits >>= 8;
            bitCount -= 8;
        }
        if (code == clearCode) {
            return;
        }
        if (!first) {
            ++nextEntry;
        }
        first = false;
        if (nextEntry == 1 << width && width < 12) {
            ++width;
        }
    }
    void finish() {
        put(endCode);
        if (bitCount > 0) {
            byte(static_cast<uint8_t>(bits));
        }
        if (!block.empty()) {
            flushBlock();
        }
        file.push_back(0);
    }
    int entryToDefine() const { return nextEntry; }

  private:
    void byte(uint8_t value) {
        block.push_back(value);
        if (block.size() == 255) {
            flushBlock();
        }
    }
    void flushBlock() {
        file.push_back(static_cast<uint8_t>(block.size()));
        file.insert(file.end(), block.begin(), block.end());
        block.clear();
    }
    std::vector<uint8_t>& file;
    std::vector<uint8_t> block;
    uint64_t bits = 0;
    int bitCount = 0;
    int nextEntry = firstFreeCode;
    int width = minimumCodeSize + 1;
    bool first = true;
};

void word(std::vector<uint8_t>& file, int value) {
    file.push_back(static_cast<uint8_t>(value & 0xff));
    file.push_back(static_cast<uint8_t>(value >> 8));
}

} // namespace

std::vector<uint8_t> makeFlatGif(int width, int height, int entry) {
    std::vector<uint8_t> file = {'G', 'I', 'F', '8', '7', 'a'};
    word(file, width);
    word(file, height);
    file.insert(file.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255}); // two entries: black, white
    file.push_back(',');
    word(file, 0);
    word(file, 0);
    word(file, width);
    word(file, height);
    file.push_back(0);
    file.push_back(minimumCodeSize);
    CodeWriter codes(file);
    // After a clear: the entry alone, then entries of 2, 3, ... pixels, each code the one being
    // defined (the string before it and its first pixel), until the table is full.
    int64_t left = int64_t(width) * height;
    while (left > 0) {
        codes.clear();
        codes.put(entry);
        --left;
        int64_t length = 1;
        while (left > 0 && codes.entryToDefine() <= lastCode) {
            if (left > length) {
                codes.put(codes.entryToDefine());
                ++length;
            } else {
                // The last pixels: the entry that holds just as many.
                codes.put(left == 1 ? entry : firstFreeCode + int(left) - 2);
                length = left;
            }
            left -= length;
        }
    }
    codes.finish();
    file.push_back(';');
    return file;
}
