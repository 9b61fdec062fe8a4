/*
 * Tells a picture's format from its first bytes, passes it to the reader for that format, and
 * supplies the reads, size limits and message texts shared with the readers. readPicture wraps an
 * opened file and readPictureMemory a block of bytes in an Input; both go through readInput, which
 * looks at the head, goes back to the start and calls readFormat. An Input with a null file reads
 * from memory, so each function that touches the source branches on that pointer. The rows go from
 * the reader to the caller's sink, and only a Fault comes back here.
 */
#include "pictures/pictures.h"

#include <cstring>
#include <sys/stat.h>

#include "pictures/input.h"

namespace pictures {

// A short count alone is not an error: it also means the end of the data. Callers tell the two
// apart by `failed`, which stays set once a file read has gone wrong.
size_t Input::read(void* into, size_t count) {
    if (file != nullptr) {
        size_t got = std::fread(into, 1, count, file);
        failed = failed || std::ferror(file) != 0;
        return got;
    }
    // Clamps to what is left: with size 10 and position 8, a request for 5 gives 2. Position
    // therefore never passes size, and the unsigned subtraction cannot wrap.
    size_t got = count < size - position ? count : size - position;
    if (got > 0) {
        std::memcpy(into, data + position, got);
    }
    position += got;
    return got;
}

// Leaves a file at its start, whatever its position was, so this belongs before decoding begins;
// -1 means the file could not be sought.
int64_t inputSize(Input& input) {
    if (input.file == nullptr) {
        return int64_t(input.size);
    }
    if (std::fseek(input.file, 0, SEEK_END) != 0) {
        return -1;
    }
    long size = std::ftell(input.file);
    return std::fseek(input.file, 0, SEEK_SET) == 0 ? size : -1;
}

Fault checkSize(int64_t width, int64_t height, int64_t pixelLimit) {
    // The sides are tested first, so the product is only formed from values up to 65535 and cannot
    // overflow.
    if (width > maxSide || height > maxSide || width * height > pixelLimit) {
        return Fault::tooLarge;
    }
    return Fault::none;
}

int64_t storedSize(const Input& input) {
    // Measured without moving the file's position, as a reader may ask part way through.
    int64_t size = int64_t(input.size);
    struct stat status {};
    if (input.file != nullptr)
        size = fstat(fileno(input.file), &status) == 0 ? int64_t(status.st_size) : 0;
    return size;
}

namespace {
bool secondThreadAllowed = false;
} // namespace

void allowSecondThread(bool allowed) {
    secondThreadAllowed = allowed;
}

bool secondThreadWanted() {
    return secondThreadAllowed;
}

int64_t readingBudget(const Input& input) {
    return memoryBudget(storedSize(input));
}

// In the normal build a 2 MiB file may take 2 x 56 = 112 MiB, while a 100 KB one gets the 56 MiB
// floor.
Fault checkMemory(int64_t bytes, const Input& input) {
    return bytes > readingBudget(input) ? Fault::tooLarge : Fault::none;
}

namespace {

bool startsWith(const uint8_t* bytes, size_t count, const char* magic, size_t magicSize,
                size_t at = 0) {
    return count >= at + magicSize && std::memcmp(bytes + at, magic, magicSize) == 0;
}

// "BM" alone starts too many files; a BMP also has a DIB header of a size one of its versions
// uses.
bool isBmp(const uint8_t* bytes, size_t count) {
    if (!startsWith(bytes, count, "BM", 2) || count < 18) {
        return false;
    }
    // Little-endian, so 28 00 00 00 gives 40. The top byte is widened first because shifting 128
    // or more left by 24 would not fit an int.
    uint32_t headerSize = bytes[14] | bytes[15] << 8 | bytes[16] << 16 | uint32_t(bytes[17]) << 24;
    switch (headerSize) {
    case 12:  // OS/2 1.x and Windows 2
    case 40:  // Windows 3
    case 52:  // with bit masks
    case 56:  // with alpha mask
    case 64:  // OS/2 2.x
    case 108: // Windows 4
    case 124: // Windows 5
        return true;
    default:
        return false;
    }
}

Fault readInput(Input& input, RowSink& sink) {
    uint8_t head[32] = {};
    size_t count = input.read(head, sizeof head);
    if (input.failed) {
        return Fault::cannotOpen;
    }
    if (input.file != nullptr) {
        // Seeking also clears the end-of-file mark that a file shorter than the head has just set.
        if (std::fseek(input.file, 0, SEEK_SET) != 0) {
            return Fault::cannotOpen;
        }
    } else {
        input.position = 0;
    }
    return readFormat(input, formatOf(head, count), sink);
}

} // namespace

Fault readFormat(Input& input, Format format, RowSink& sink) {
    switch (format) {
    case Format::gif:
        return readGif(input, sink);
    case Format::png:
        return readPng(input, sink);
    case Format::jpeg:
        return readJpeg(input, sink);
    case Format::webp:
        return readWebp(input, sink);
    case Format::bmp:
        return readBmp(input, sink);
    case Format::tiff:
        return readTiff(input, sink);
    case Format::unknown:
        break;
    }
    return Fault::notPicture;
}

Format formatOf(const uint8_t* bytes, size_t count) {
    if (startsWith(bytes, count, "GIF", 3)) {
        return Format::gif;
    }
    if (startsWith(bytes, count, "\x89PNG\r\n\x1a\n", 8)) {
        return Format::png;
    }
    if (startsWith(bytes, count, "\xff\xd8\xff", 3)) {
        return Format::jpeg;
    }
    // RIFF also holds other kinds, such as WAV sound; the name at byte 8, after the length,
    // decides.
    if (startsWith(bytes, count, "RIFF", 4) && startsWith(bytes, count, "WEBP", 4, 8)) {
        return Format::webp;
    }
    if (isBmp(bytes, count)) {
        return Format::bmp;
    }
    // The lengths are passed explicitly because these marks contain a zero byte, where a string
    // comparison would stop.
    if (startsWith(bytes, count, "II*\0", 4) || startsWith(bytes, count, "MM\0*", 4)) {
        return Format::tiff;
    }
    return Format::unknown;
}

const char* formatName(Format format) {
    switch (format) {
    case Format::gif:
        return "GIF";
    case Format::png:
        return "PNG";
    case Format::jpeg:
        return "JPEG";
    case Format::webp:
        return "WebP";
    case Format::bmp:
        return "BMP";
    case Format::tiff:
        return "TIFF";
    case Format::unknown:
        break;
    }
    return "";
}

const char* faultText(Fault fault) {
    switch (fault) {
    case Fault::none:
        return "";
    case Fault::cannotOpen:
        return "Cannot open the picture file";
    case Fault::notPicture:
        return "Not a picture file";
    case Fault::damaged:
        return "Damaged or cut picture file";
    case Fault::tooLarge:
        return "Picture too large";
    case Fault::unsupported:
        return "Kind of picture not supported";
    case Fault::noMemory:
        return "Out of memory";
    }
    return "Damaged or cut picture file";
}

Fault readPicture(const char* path, RowSink& sink) {
    Input input;
    input.file = std::fopen(path, "rb");
    if (input.file == nullptr) {
        return Fault::cannotOpen;
    }
    // The buffer outlives the file's closing.
    Buffer block;
    // setvbuf has to come before the first read. If the allocation fails, reading goes on with
    // stdio's own buffer.
    if (block.allocate(readBlock)) {
        std::setvbuf(input.file, reinterpret_cast<char*>(block.data()), _IOFBF, readBlock);
    }
    struct stat status {};
    Fault fault = Fault::cannotOpen;
    // Opening can succeed on a directory or a device, so the kind is checked before any byte is
    // read.
    if (fstat(fileno(input.file), &status) == 0 && S_ISREG(status.st_mode)) {
        fault = readInput(input, sink);
        // A read error overrides the reader's verdict, since a reader that merely ran short of
        // bytes may have called the file damaged.
        if (input.failed || std::ferror(input.file) != 0) {
            fault = Fault::cannotOpen;
        }
    }
    std::fclose(input.file);
    return fault;
}

Fault readPictureMemory(const uint8_t* data, size_t size, RowSink& sink) {
    Input input;
    input.data = data;
    input.size = size;
    return readInput(input, sink);
}

} // namespace pictures
