/*
 * Encodes the image through libpng, one row at a time. libpng reports an error by jumping back to
 * setjmp, so success and failure meet at the same clean-up, which frees its structures and closes
 * the file.
 */
#include "platform/hosts/png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

bool writePng(const std::string& path, const DisplayImage& image, std::string& why) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        why = std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Made before setjmp: a jump back past its construction would skip the destructor.
    std::vector<png_byte> row(displayWidth * 3);
    bool ok = png && info && setjmp(png_jmpbuf(png)) == 0;
    if (ok) {
        png_init_io(png, out);
        png_set_IHDR(png, info, displayWidth, displayHeight, 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < displayHeight; ++y) {
            for (int x = 0; x < displayWidth; ++x) {
                // Red is in bits 16 to 23, so 0x102030 gives the bytes 0x10, 0x20, 0x30.
                uint32_t p = image[y * displayWidth + x];
                row[x * 3] = png_byte(p >> 16), row[x * 3 + 1] = png_byte(p >> 8),
                        row[x * 3 + 2] = png_byte(p);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    } else {
        why = "the PNG encoder failed";
    }
    png_destroy_write_struct(&png, &info);
    // Closing writes out what is still buffered, so a full disk may show only here.
    if (std::fclose(out) != 0 && ok) {
        why = std::strerror(errno);
        ok = false;
    }
    return ok;
}
