/*
 * Reads the front of a GIF stream forwards, one block at a time, and collects just the bytes that
 * describe the screen and the first image. The caller passes the file at its start; on success it
 * is left at the image's data, with the result in `header`, and on failure the reason is in `why`.
 */
#include "convert/gif_form.h"

#include <cstring>

namespace {

constexpr uint8_t imageSeparator = ',';
constexpr uint8_t extensionIntroducer = '!';
constexpr uint8_t tablePresent = 0x80;

size_t tableBytes(uint8_t flags) {
    // Low bits n mean 2^(n+1) entries of three bytes: flags 0x87 give 3 << 8, or 768.
    return (flags & tablePresent) != 0 ? 3u << ((flags & 0x07) + 1) : 0;
}

bool readExactly(std::FILE* file, size_t count, std::vector<uint8_t>& into) {
    size_t at = into.size();
    into.resize(at + count);
    return std::fread(into.data() + at, 1, count, file) == count;
}

// An extension's label and its sub-blocks up to the empty one.
bool skipExtension(std::FILE* file) {
    if (std::fgetc(file) == EOF)
        return false;
    for (;;) {
        int size = std::fgetc(file);
        if (size == EOF)
            return false;
        if (size == 0)
            return true;
        // Seeking past the end of a file can succeed, so a cut sub-block shows at the next fgetc.
        if (std::fseek(file, size, SEEK_CUR) != 0)
            return false;
    }
}

} // namespace

bool looksLikeGif(const uint8_t* start, size_t size) {
    return size >= 6 && std::memcmp(start, "GIF8", 4) == 0 &&
           (start[4] == '7' || start[4] == '9') && start[5] == 'a';
}

bool readGif87aHeader(std::FILE* file, std::vector<uint8_t>& header, std::string& why) {
    header.clear();
    // Set beforehand for the returns on a cut file, so `why` counts only after false.
    why = "file ends too soon";
    if (!readExactly(file, 13, header))
        return false;
    if (!looksLikeGif(header.data(), header.size())) {
        why = "not a GIF file";
        return false;
    }
    std::memcpy(header.data(), "GIF87a", 6);
    if (!readExactly(file, tableBytes(header[10]), header))
        return false;
    for (;;) {
        int introducer = std::fgetc(file);
        if (introducer == EOF)
            return false;
        if (introducer == imageSeparator) {
            header.push_back(imageSeparator);
            if (!readExactly(file, 9, header))
                return false;
            return readExactly(file, tableBytes(header.back()), header);
        }
        if (introducer != extensionIntroducer) {
            why = introducer == ';' ? "no image in the file" : "damaged block in the file";
            return false;
        }
        if (!skipExtension(file))
            return false;
    }
}
