/*
 * Copies a GIF's header parts into one byte vector while reading the input strictly forwards,
 * noting the sizes on the way. Extensions are read and dropped, and the walk ends just before the
 * first image's compressed data.
 */
#include "library/gif_form.h"

#include <cstring>

namespace {

constexpr uint8_t imageSeparator = ',';
constexpr uint8_t extensionIntroducer = '!';
constexpr uint8_t tablePresent = 0x80;

// The low three bits give the table's size: 0x80 means 2 colours, 6 bytes, and 0x87 means 256
// colours, 768 bytes.
size_t tableBytes(uint8_t flags) {
    return (flags & tablePresent) != 0 ? 3u << ((flags & 0x07) + 1) : 0;
}

// Appends to `into`, which has grown by the full count even when the read falls short.
bool readExactly(pictures::Input& input, size_t count, std::vector<uint8_t>& into) {
    size_t at = into.size();
    into.resize(at + count);
    return input.read(into.data() + at, count) == count;
}

// One byte, or -1 at the end of the data.
int readByte(pictures::Input& input) {
    uint8_t byte = 0;
    return input.read(&byte, 1) == 1 ? byte : -1;
}

// An extension's label and its sub-blocks up to the empty one.
bool skipExtension(pictures::Input& input) {
    if (readByte(input) < 0)
        return false;
    // A sub-block's size is one byte, so 255 always suffices.
    uint8_t block[255];
    for (;;) {
        int size = readByte(input);
        if (size < 0)
            return false;
        if (size == 0)
            return true;
        if (input.read(block, size_t(size)) != size_t(size))
            return false;
    }
}

int word(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8;
}

} // namespace

bool looksLikeGif(const uint8_t* start, size_t size) {
    return size >= 6 && std::memcmp(start, "GIF8", 4) == 0 &&
           (start[4] == '7' || start[4] == '9') && start[5] == 'a';
}

bool readGif87aHeader(pictures::Input& input, GifHeader& header, std::string& why) {
    std::vector<uint8_t>& bytes = header.bytes;
    bytes.clear();
    // Set ahead for every short read below; the other failures replace it.
    why = "file ends too soon";
    if (!readExactly(input, 13, bytes))
        return false;
    if (!looksLikeGif(bytes.data(), bytes.size())) {
        why = "not a GIF file";
        return false;
    }
    // Done after the signature check, so a GIF89a file passes and is then renamed.
    std::memcpy(bytes.data(), "GIF87a", 6);
    header.screenWidth = word(bytes, 6);
    header.screenHeight = word(bytes, 8);
    header.aspectByte = bytes[12];
    if (!readExactly(input, tableBytes(bytes[10]), bytes))
        return false;
    for (;;) {
        int introducer = readByte(input);
        if (introducer < 0)
            return false;
        if (introducer == imageSeparator) {
            size_t at = bytes.size();
            bytes.push_back(imageSeparator);
            if (!readExactly(input, 9, bytes))
                return false;
            // `at` is the separator's place; left and top take the four bytes after it.
            header.imageWidth = word(bytes, at + 5);
            header.imageHeight = word(bytes, at + 7);
            header.interlaced = (bytes[at + 9] & 0x40) != 0;
            // The descriptor's last byte holds the flags for the local table.
            return readExactly(input, tableBytes(bytes.back()), bytes);
        }
        if (introducer != extensionIntroducer) {
            why = introducer == ';' ? "no image in the file" : "damaged block in the file";
            return false;
        }
        if (!skipExtension(input))
            return false;
    }
}
