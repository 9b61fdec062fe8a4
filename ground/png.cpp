/*
 * Encodes rows of 0x00RRGGBB pixels as 8-bit RGB PNG through libpng, into a file, an open stream
 * or a string. The entry points allocate the buffers for one row and pass them to encode, which
 * asks the rows callback for each row from y = 0 down. A file is begun, encoded and closed while
 * still pending, and finishFile then completes it. Failures come back as false with the cause in
 * why.
 */
#include "ground/png.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

// libpng's own messages would go to standard error beside the program's: a failure is
// reported once, by the caller, from errno.
[[noreturn]] void stopEncoding(png_structp png, png_const_charp) {
    // libpng requires that its error handler not return; the jump lands at the setjmp in encode
    // and makes ok false there.
    png_longjmp(png, 1);
}
void ignoreWarning(png_structp, png_const_charp) {}

void appendBytes(png_structp png, png_bytep data, png_size_t size) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), size);
}
void flushNothing(png_structp) {}

// The libpng part, apart so that its setjmp sees no object that needs destroying: into the
// file `out`, or appended to `memory` when out is null.
bool encode(FILE* out, std::string* memory, int width, int height, const PngRows& rows,
            std::vector<png_byte>& bytes, std::vector<uint32_t>& pixels) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, stopEncoding, ignoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Neither png nor info changes after this point, so both still hold good values for the
    // destroy call when an error jumps back here.
    bool ok = png && info && setjmp(png_jmpbuf(png)) == 0;
    if (ok) {
        if (out != nullptr)
            png_init_io(png, out);
        else
            png_set_write_fn(png, memory, appendBytes, flushNothing);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            rows(y, pixels.data());
            for (int x = 0; x < width; ++x) {
                uint32_t p = pixels[x];
                // 0x123456 becomes the bytes 0x12, 0x34, 0x56; the top eight bits are dropped.
                bytes[x * 3] = png_byte(p >> 16), bytes[x * 3 + 1] = png_byte(p >> 8),
                          bytes[x * 3 + 2] = png_byte(p);
            }
            png_write_row(png, bytes.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    return ok;
}

} // namespace

// On true the file is written and closed but still pending, for the caller to finish or abandon;
// on false nothing is left to clean up.
bool writePngPending(const std::string& path, int width, int height, const PngRows& rows,
                     FilePlacement placement, PendingFile& file, std::string& why, int directory) {
    int error = 0;
    int fd = beginFile(path, placement, file, error, directory);
    if (fd < 0) {
        why = fileErrorText(error);
        return false;
    }
    FILE* out = ::fdopen(fd, "wb");
    if (!out) {
        // The cause is taken before close, which may change errno.
        why = std::strerror(errno);
        ::close(fd);
        abandonFile(file);
        return false;
    }
    std::vector<png_byte> bytes(size_t(width) * 3);
    std::vector<uint32_t> pixels(static_cast<size_t>(width));
    bool ok = encode(out, nullptr, width, height, rows, bytes, pixels);
    if (!ok)
        why = ferror(out) ? std::strerror(errno) : "the PNG encoder failed";
    // Closing flushes the last buffered bytes, so a full disk may show only here. An earlier cause
    // in why is kept.
    if (std::fclose(out) != 0 && ok) {
        why = std::strerror(errno);
        ok = false;
    }
    if (!ok)
        abandonFile(file);
    return ok;
}

bool writePngRows(const std::string& path, int width, int height, const PngRows& rows,
                  FilePlacement placement, std::string& why) {
    PendingFile file;
    if (!writePngPending(path, width, height, rows, placement, file, why))
        return false;
    if (int error = finishFile(file); error != 0) {
        why = fileErrorText(error);
        return false;
    }
    return true;
}

bool writePngRowsTo(std::FILE* out, int width, int height, const PngRows& rows, std::string& why) {
    std::vector<png_byte> bytes(size_t(width) * 3);
    std::vector<uint32_t> pixels(static_cast<size_t>(width));
    // The stream stays open for the caller, so the flush is what brings out a late write error.
    if (!encode(out, nullptr, width, height, rows, bytes, pixels) || std::fflush(out) != 0) {
        why = ferror(out) ? std::strerror(errno) : "the PNG encoder failed";
        return false;
    }
    return true;
}

bool writePng(const std::string& path, int width, int height, const uint32_t* pixels,
              std::string& why) {
    PngRows rows = [pixels, width](int y, uint32_t* row) {
        // At width 320, row 2 starts at pixel 640; the product is taken in size_t so that it
        // cannot overflow int.
        std::copy_n(pixels + size_t(y) * size_t(width), width, row);
    };
    return writePngRows(path, width, height, rows, FilePlacement::replace, why);
}

bool encodePngRows(int width, int height, const PngRows& rows, std::string& png, std::string& why) {
    png.clear();
    std::vector<png_byte> bytes(size_t(width) * 3);
    std::vector<uint32_t> pixels(static_cast<size_t>(width));
    if (!encode(nullptr, &png, width, height, rows, bytes, pixels)) {
        // Drops the part already encoded, so a failure leaves an empty string.
        png.clear();
        why = "the PNG encoder failed";
        return false;
    }
    return true;
}
