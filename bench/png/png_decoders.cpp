// libspng against libpng on the same PNG, both built from Debian's sources with their SSE2
// filters and both inflating through the program's ISA-L layer (pictures/inflate.cpp): which
// of the two the PNG reader should stand on. Each decodes the file's rows one at a time from
// memory, as the reader streams them, and the two must give the same bytes.
//
//     png_decoders FILE [RUNS]         by turns, RUNS rounds (default 21): medians in ms
//     png_decoders FILE spng|libpng    one decode, for callgrind
#include <png.h>
#include <spng.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// ok turns true only at the end of a complete decode, so every early way out reports failure.
struct Decoded {
    bool ok = false;
    uint64_t hash = 14695981039346656037u; // FNV-1a of every row
};

// The hash carries on from row to row, so it depends on the order of all bytes but not on where
// rows are split.
void hashRow(Decoded& decoded, const uint8_t* row, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) {
        decoded.hash = (decoded.hash ^ row[i]) * 1099511628211u;
    }
}

// Decodes progressively: spng_decode_image gets no buffer and only sets the decode up, then each
// spng_decode_row call delivers one row.
Decoded withSpng(const std::vector<uint8_t>& file, bool hash) {
    Decoded decoded;
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, file.data(), file.size());
    size_t imageBytes = 0;
    spng_ihdr ihdr{};
    if (spng_get_ihdr(ctx, &ihdr) == 0 &&
        spng_decoded_image_size(ctx, SPNG_FMT_PNG, &imageBytes) == 0 &&
        spng_decode_image(ctx, nullptr, 0, SPNG_FMT_PNG, SPNG_DECODE_PROGRESSIVE) == 0) {
        // The image size covers all rows: 1920 x 1080 in 8-bit RGB is 6,220,800 bytes, so 5,760 a
        // row.
        size_t rowBytes = imageBytes / ihdr.height;
        std::vector<uint8_t> row(rowBytes);
        int error = 0;
        for (uint32_t y = 0; y < ihdr.height && error == 0; ++y) {
            error = spng_decode_row(ctx, row.data(), rowBytes);
            // Timed decodes pass false, which keeps the hashing out of the measurement.
            if (hash) {
                hashRow(decoded, row.data(), rowBytes);
            }
        }
        // libspng returns SPNG_EOI together with the last row, so it means success here. That row
        // is already hashed, since the loop looks at error only afterwards.
        decoded.ok = error == 0 || error == SPNG_EOI;
    }
    spng_ctx_free(ctx);
    return decoded;
}

struct Source {
    const std::vector<uint8_t>* file;
    size_t at = 0;
};

// libpng's read callback, which must deliver exactly count bytes or not return.
void readFromMemory(png_structp png, png_bytep into, size_t count) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (source->at + count > source->file->size()) {
        // png_error jumps back to the setjmp in withLibpng, so the copy below never runs past the
        // end of the file.
        png_error(png, "cut short");
    }
    std::memcpy(into, source->file->data() + source->at, count);
    source->at += count;
}

Decoded withLibpng(const std::vector<uint8_t>& file, bool hash) {
    Decoded decoded;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Source source{&file};
    std::vector<uint8_t> row;
    // libpng reports its errors by longjmp: the bench's only one.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &source, readFromMemory);
        png_read_info(png, info);
        uint32_t height = png_get_image_height(png, info);
        // No transformations are requested, so rows keep the file's own channels, as SPNG_FMT_PNG
        // does on the other side; the hashes could not be compared otherwise.
        row.resize(png_get_rowbytes(png, info));
        for (uint32_t y = 0; y < height; ++y) {
            png_read_row(png, row.data(), nullptr);
            if (hash) {
                hashRow(decoded, row.data(), row.size());
            }
        }
        // Reads on to the end of the PNG, so damage after the last row that libpng treats as an
        // error still leaves ok false.
        png_read_end(png, nullptr);
        decoded.ok = true;
    }
    // Both a finished read and the jump from an error arrive here, so the structures are freed
    // either way.
    png_destroy_read_struct(&png, &info, nullptr);
    return decoded;
}

// The time includes creating and freeing the decoder's context. A failed decode ends the program,
// as its short time would distort the median.
double milliseconds(Decoded (*decode)(const std::vector<uint8_t>&, bool),
                    const std::vector<uint8_t>& file) {
    auto start = std::chrono::steady_clock::now();
    Decoded decoded = decode(file, false);
    auto end = std::chrono::steady_clock::now();
    if (!decoded.ok) {
        std::fprintf(stderr, "png_decoders: the file could not be decoded\n");
        std::exit(1);
    }
    return std::chrono::duration<double, std::milli>(end - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: png_decoders FILE [RUNS | spng | libpng]\n");
        return 2;
    }
    std::vector<uint8_t> file;
    // A file that cannot be opened leaves the vector empty, and both decoders then report failure.
    if (std::FILE* in = std::fopen(argv[1], "rb")) {
        uint8_t block[1 << 16];
        for (size_t got; (got = std::fread(block, 1, sizeof block, in)) > 0;) {
            file.insert(file.end(), block, block + got);
        }
        std::fclose(in);
    }
    std::string mode = argc > 2 ? argv[2] : "21";
    if (mode == "spng" || mode == "libpng") {
        // No hashing and no second decoder here, so a profile shows little beyond the one decode.
        return (mode == "spng" ? withSpng : withLibpng)(file, false).ok ? 0 : 1;
    }
    // One untimed, hashed decode each comes first: times are compared only once both gave the same
    // bytes.
    Decoded a = withSpng(file, true);
    Decoded b = withLibpng(file, true);
    if (!a.ok || !b.ok || a.hash != b.hash) {
        std::fprintf(stderr, "png_decoders: the two decoders disagree on %s\n", argv[1]);
        return 1;
    }
    int runs = std::max(1, std::atoi(mode.c_str()));
    std::vector<double> spng, libpng;
    for (int i = 0; i < runs; ++i) {
        // The order swaps each round, so neither decoder always runs on what the other left in the
        // caches. With 21 rounds libspng goes first 11 times.
        if (i % 2 == 0) {
            spng.push_back(milliseconds(withSpng, file));
            libpng.push_back(milliseconds(withLibpng, file));
        } else {
            libpng.push_back(milliseconds(withLibpng, file));
            spng.push_back(milliseconds(withSpng, file));
        }
    }
    double s = median(spng), l = median(libpng);
    // A ratio above 1 means libspng is faster: 12 ms against its 10 ms prints 1.20x.
    std::printf("%s: libspng %.2f ms, libpng %.2f ms, libpng / libspng %.2fx (same rows)\n",
                argv[1], s, l, l / s);
    return 0;
}
