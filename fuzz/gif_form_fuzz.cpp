// The GIF87a form of a GIF's header over any bytes, read as the load entry reads a picture's
// bytes. Besides what the sanitizers watch, every answer is held against a plain walk over the
// same bytes; a difference stops the fuzzer.
#include "library/gif_form.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

void require(bool holds) {
    if (!holds)
        __builtin_trap();
}

size_t tableBytes(uint8_t flags) {
    return (flags & 0x80) != 0 ? 3u << ((flags & 7) + 1) : 0;
}

// The expected form, or false where the blocks before the image are cut, damaged or end.
bool plainForm(const uint8_t* data, size_t size, std::vector<uint8_t>& form) {
    if (size < 13 || std::memcmp(data, "GIF8", 4) != 0 || (data[4] != '7' && data[4] != '9') ||
        data[5] != 'a')
        return false;
    size_t at = 13 + tableBytes(data[10]);
    if (at > size)
        return false;
    form.assign(data, data + at);
    std::memcpy(form.data(), "GIF87a", 6);
    while (at < size) {
        if (data[at] == ',') {
            if (at + 10 > size || at + 10 + tableBytes(data[at + 9]) > size)
                return false;
            form.insert(form.end(), data + at, data + at + 10 + tableBytes(data[at + 9]));
            return true;
        }
        if (data[at] != '!' || at + 2 > size)
            return false;
        at += 2;
        for (;;) {
            if (at >= size)
                return false;
            size_t length = data[at++];
            if (length == 0)
                break;
            at += length;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pictures::Input input;
    input.data = data;
    input.size = size;
    GifHeader header;
    std::string why;
    bool read = readGif87aHeader(input, header, why);
    std::vector<uint8_t> expected;
    bool plain = plainForm(data, size, expected);
    require(read == plain);
    require(!read || header.bytes == expected);
    // The screen's size is the one the form holds.
    if (read) {
        require(header.screenWidth == (expected[6] | expected[7] << 8));
        require(header.screenHeight == (expected[8] | expected[9] << 8));
    }
    require(read || !why.empty());
    return 0;
}
