// PNG through libspng, which reports every error as a code (no jumps, no messages of its own).
#include <spng.h>

#include <algorithm>

#include "pictures/input.h"

namespace pictures {
namespace {

// Ancillary chunks (text, profiles) are held only up to these sizes: no colour profile or
// text a picture carries comes near them, and together they stay well within memoryFloor.
constexpr size_t chunkLimit = size_t{4} << 20;
constexpr size_t chunkCacheLimit = size_t{8} << 20;

constexpr uint8_t paletteType = 3;

// The fuzzing build reads past wrong checksums, so that mutated files reach the chunks
// behind them instead of all stopping at the first checksum a mutation broke.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr int contextFlags = SPNG_CTX_IGNORE_ADLER32;
#else
constexpr int contextFlags = 0;
#endif

struct Context {
    spng_ctx* ctx = spng_ctx_new(contextFlags);
    ~Context() { spng_ctx_free(ctx); }
};

int readInput(spng_ctx*, void* user, void* into, size_t length) {
    auto& input = *static_cast<Input*>(user);
    if (input.read(into, length) == length) {
        return 0;
    }
    return input.failed ? SPNG_IO_ERROR : SPNG_IO_EOF;
}

// SPNG_IO_EOF and SPNG_EOI fall to the default and become damaged, so a caller for whom SPNG_EOI
// means success must test for it before calling.
Fault faultOf(int error, const Input& input) {
    switch (error) {
    case SPNG_OK:
        return Fault::none;
    case SPNG_EMEM:
        return Fault::noMemory;
    case SPNG_EUSER_WIDTH:
    case SPNG_EUSER_HEIGHT:
    case SPNG_ECHUNK_LIMITS:
        return Fault::tooLarge;
    case SPNG_ESIGNATURE:
        return Fault::notPicture;
    case SPNG_IO_ERROR:
        return input.failed ? Fault::cannotOpen : Fault::damaged;
    default:
        return Fault::damaged;
    }
}

struct Layout {
    int format;     // spng's output format
    int flags;      // spng's decode flags
    bool indexed;   // packed palette indices of ihdr.bit_depth bits
    bool withAlpha; // RGBA, composited onto black
};

// Picks one of three row layouts. A palette picture keeps its packed indices even with a tRNS
// chunk, because loadPalette works that alpha into the table.
Layout layoutFor(const spng_ihdr& ihdr, bool hasTrns) {
    if (ihdr.color_type == paletteType) {
        return {SPNG_FMT_PNG, 0, true, false};
    }
    bool alpha = ihdr.color_type == 4 || ihdr.color_type == 6 || hasTrns;
    if (alpha) {
        // SPNG_DECODE_TRNS gives the one transparent colour alpha 0, which convertRow turns black;
        // without the flag it would come out opaque.
        return {SPNG_FMT_RGBA8, SPNG_DECODE_TRNS, false, true};
    }
    return {SPNG_FMT_RGB8, 0, false, false};
}

// The palette, each entry composited onto black by its tRNS alpha.
void loadPalette(spng_ctx* ctx, PictureInfo& info) {
    spng_plte plte{};
    if (spng_get_plte(ctx, &plte) != SPNG_OK) {
        return;
    }
    spng_trns trns{};
    bool hasTrns = spng_get_trns(ctx, &trns) == SPNG_OK;
    info.colourCount = static_cast<int>(plte.n_entries > 256 ? 256 : plte.n_entries);
    for (int i = 0; i < info.colourCount; ++i) {
        const spng_plte_entry& entry = plte.entries[i];
        int alpha = hasTrns && uint32_t(i) < trns.n_type3_entries ? trns.type3_alpha[i] : 255;
        info.colours[i] = {ontoBlack(entry.red, alpha), ontoBlack(entry.green, alpha),
                           ontoBlack(entry.blue, alpha)};
    }
}

// One decoded row in spng's layout as the row handed on: RGB rows as they are, the others
// converted into `to`; null for an index past the table.
const uint8_t* convertRow(const Layout& layout, const PictureInfo& info, int bitDepth,
                          const uint8_t* from, uint8_t* to) {
    if (layout.indexed) {
        int perByte = 8 / bitDepth;
        int mask = (1 << bitDepth) - 1;
        for (int x = 0; x < info.width; ++x) {
            int shift = 8 - bitDepth * (x % perByte + 1);
            int index = from[x / perByte] >> shift & mask;
            if (index >= info.colourCount) {
                return nullptr;
            }
            to[x] = static_cast<uint8_t>(index);
        }
        return to;
    }
    if (!layout.withAlpha) {
        return from;
    }
    uint8_t* into = to;
    for (int x = 0; x < info.width; ++x, from += 4, into += 3) {
        into[0] = ontoBlack(from[0], from[3]);
        into[1] = ontoBlack(from[1], from[3]);
        into[2] = ontoBlack(from[2], from[3]);
    }
    return to;
}

// Non-interlaced rows, decoded and handed on one at a time.
Fault streamRows(spng_ctx* ctx, const Layout& layout, const PictureInfo& info, int bitDepth,
                 size_t rowBytes, Delivery& sink, const Input& input) {
    Buffer raw;
    Buffer row;
    if (!raw.allocate(rowBytes) || !row.allocate(size_t(info.width) * 3)) {
        return Fault::noMemory;
    }
    for (int y = 0; y < info.height; ++y) {
        int error = spng_decode_row(ctx, raw.data(), rowBytes);
        if (error != SPNG_OK && !(error == SPNG_EOI && y == info.height - 1)) {
            return faultOf(error, input);
        }
        const uint8_t* pixels = convertRow(layout, info, bitDepth, raw.data(), row.data());
        if (pixels == nullptr) {
            return Fault::damaged;
        }
        if (!sink.row(y, pixels)) {
            return Fault::none;
        }
    }
    return Fault::none;
}

// Hands on the rows of a whole decoded image, rowBytes apart.
Fault handOn(const Layout& layout, const PictureInfo& info, int bitDepth, const uint8_t* image,
             size_t rowBytes, Delivery& sink) {
    Buffer row;
    if (!row.allocate(size_t(info.width) * 3)) {
        return Fault::noMemory;
    }
    for (int y = 0; y < info.height; ++y) {
        const uint8_t* pixels =
            convertRow(layout, info, bitDepth, image + rowBytes * size_t(y), row.data());
        if (pixels == nullptr) {
            return Fault::damaged;
        }
        if (!sink.row(y, pixels)) {
            return Fault::none;
        }
    }
    return Fault::none;
}

// Interlaced colours: the whole image first, since its last pass completes the first row.
Fault wholeRows(spng_ctx* ctx, const Layout& layout, const PictureInfo& info, int bitDepth,
                size_t imageBytes, Delivery& sink, const Input& input) {
    Buffer image;
    if (!image.allocate(imageBytes)) {
        return Fault::noMemory;
    }
    if (int error = spng_decode_image(ctx, image.data(), imageBytes, layout.format, layout.flags)) {
        return faultOf(error, input);
    }
    return handOn(layout, info, bitDepth, image.data(), imageBytes / size_t(info.height), sink);
}

// Interlaced indices: libspng hands out each pass's scanlines still packed, placed here by
// the Adam7 pattern into a whole image of one index a byte.
Fault wholeIndices(spng_ctx* ctx, const PictureInfo& info, int bitDepth, size_t rowBytes,
                   Delivery& sink, const Input& input) {
    static constexpr int columnStart[7] = {0, 4, 0, 2, 0, 1, 0};
    static constexpr int columnStep[7] = {8, 8, 4, 4, 2, 2, 1};
    size_t width = size_t(info.width);
    Buffer image;
    Buffer scanline;
    if (!image.allocate(width * size_t(info.height)) || !scanline.allocate(rowBytes)) {
        return Fault::noMemory;
    }
    std::fill_n(image.data(), width * size_t(info.height), 0);
    if (int error = spng_decode_image(ctx, nullptr, 0, SPNG_FMT_PNG, SPNG_DECODE_PROGRESSIVE)) {
        return faultOf(error, input);
    }
    int perByte = 8 / bitDepth;
    int mask = (1 << bitDepth) - 1;
    for (;;) {
        spng_row_info where{};
        if (int error = spng_get_row_info(ctx, &where)) {
            return error == SPNG_EOI ? Fault::none : faultOf(error, input);
        }
        int error = spng_decode_scanline(ctx, scanline.data(), rowBytes);
        if (error != SPNG_OK && error != SPNG_EOI) {
            return faultOf(error, input);
        }
        int pass = std::clamp(where.pass, 0, 6);
        uint8_t* row = image.data() + width * where.row_num;
        for (int i = 0, x = columnStart[pass]; x < info.width; ++i, x += columnStep[pass]) {
            int shift = 8 - bitDepth * (i % perByte + 1);
            row[x] = static_cast<uint8_t>(scanline.data()[i / perByte] >> shift & mask);
        }
        if (error == SPNG_EOI) {
            break;
        }
    }
    Layout bytes{SPNG_FMT_PNG, 0, true, false};
    return handOn(bytes, info, 8, image.data(), width, sink);
}

} // namespace

Fault readPng(Input& input, RowSink& rowSink) {
    Delivery sink{rowSink};
    Context context;
    spng_ctx* ctx = context.ctx;
    if (ctx == nullptr) {
        return Fault::noMemory;
    }
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    spng_set_crc_action(ctx, SPNG_CRC_USE, SPNG_CRC_USE);
#endif
    spng_set_image_limits(ctx, maxSide, maxSide);
    spng_set_chunk_limits(ctx, chunkLimit, chunkCacheLimit);
    if (int error = spng_set_png_stream(ctx, readInput, &input)) {
        return faultOf(error, input);
    }
    spng_ihdr ihdr{};
    if (int error = spng_get_ihdr(ctx, &ihdr)) {
        return faultOf(error, input);
    }
    bool interlaced = ihdr.interlace_method != SPNG_INTERLACE_NONE;
    if (Fault fault =
            checkSize(ihdr.width, ihdr.height, interlaced ? wholePixelLimit : streamedPixelLimit);
        fault != Fault::none) {
        return fault;
    }
    spng_trns trns{};
    Layout layout = layoutFor(ihdr, spng_get_trns(ctx, &trns) == SPNG_OK);
    PictureInfo info;
    info.format = Format::png;
    info.width = info.fileWidth = static_cast<int>(ihdr.width);
    info.height = info.fileHeight = static_cast<int>(ihdr.height);
    if (layout.indexed) {
        loadPalette(ctx, info);
        if (info.colourCount == 0) {
            return Fault::damaged;
        }
    }
    size_t imageBytes = 0;
    if (int error = spng_decoded_image_size(ctx, layout.format, &imageBytes)) {
        return faultOf(error, input);
    }
    size_t rowBytes = imageBytes / ihdr.height;
    // The rows as stored (SPNG_FMT_PNG) are the bytes the filters are undone over.
    size_t storedRows = 0;
    if (int error = spng_decoded_image_size(ctx, SPNG_FMT_PNG, &storedRows)) {
        return faultOf(error, input);
    }
    if (int64_t(storedRows) > filterBudget(storedSize(input))) {
        return Fault::tooLarge;
    }
    // An interlaced picture is held whole: as decoded, or as one index a pixel.
    if (interlaced) {
        int64_t held =
            layout.indexed ? int64_t(info.width) * info.height + rowBytes : int64_t(imageBytes);
        if (Fault fault = checkMemory(held, input); fault != Fault::none) {
            return fault;
        }
    }
    if (!sink.begin(info)) {
        return Fault::none;
    }
    Fault fault = Fault::none;
    if (interlaced && layout.indexed) {
        fault = wholeIndices(ctx, info, ihdr.bit_depth, rowBytes, sink, input);
    } else if (interlaced) {
        fault = wholeRows(ctx, layout, info, ihdr.bit_depth, imageBytes, sink, input);
    } else if (int error = spng_decode_image(ctx, nullptr, 0, layout.format,
                                             layout.flags | SPNG_DECODE_PROGRESSIVE)) {
        fault = faultOf(error, input);
    } else {
        fault = streamRows(ctx, layout, info, ihdr.bit_depth, rowBytes, sink, input);
    }
    if (fault != Fault::none || sink.stopped) {
        return fault;
    }
    // The chunks after the image, to the end: a file cut there is still a cut file.
    return faultOf(spng_decode_chunks(ctx), input);
}

} // namespace pictures
