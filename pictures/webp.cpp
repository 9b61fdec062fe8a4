// WebP through libwebp: a still picture decoded incrementally as the file is read, rows handed
// on as they come; an animation through libwebp's demuxer, its first frame on its canvas.
#include <algorithm>
#include <cstdlib>
#include <sched.h>

#include <webp/decode.h>
#include <webp/demux.h>

#include "pictures/input.h"

namespace pictures {
namespace {

constexpr size_t chunkSize = size_t{64} << 10;
// Pictures of at least this many pixels are decoded on a second thread where one is free.
constexpr int64_t threadedPixels = int64_t{1} << 20;
// An animation is read into memory whole; no sane one is larger.
constexpr size_t maxAnimationBytes = size_t{256} << 20;

// Codes without a case of their own, such as a bitstream error, count as damage.
// VP8_STATUS_SUSPENDED is no error while data is still coming, so readWebp tests for it before
// calling this.
Fault faultOf(VP8StatusCode status) {
    switch (status) {
    case VP8_STATUS_OK:
        return Fault::none;
    case VP8_STATUS_OUT_OF_MEMORY:
        return Fault::noMemory;
    case VP8_STATUS_UNSUPPORTED_FEATURE:
        return Fault::unsupported;
    default:
        return Fault::damaged;
    }
}

// A second thread for this picture: allowed (a picture read on its own), and a processor this
// process may run on (a container or taskset may limit them) left idle by the last minute's
// load, of which this process is part.
bool secondThreadFree() {
#ifdef __EMSCRIPTEN__
    return false; // the WebAssembly build (the npm module, the page's worker) has no threads
#else
    if (!secondThreadWanted()) {
        return false;
    }
    cpu_set_t usable;
    CPU_ZERO(&usable);
    int processors = sched_getaffinity(0, sizeof usable, &usable) == 0 ? CPU_COUNT(&usable) : 1;
    double load = 0;
    return processors > 1 && getloadavg(&load, 1) == 1 && load + 1 < processors;
#endif
}

// Rows from..to - 1 of a decoded RGB or RGBA image, composited onto black.
bool handOn(const uint8_t* image, int stride, bool alpha, int width, int from, int to, uint8_t* row,
            Delivery& sink) {
    for (int y = from; y < to; ++y) {
        const uint8_t* pixels = image + size_t(stride) * size_t(y);
        if (alpha) {
            for (int x = 0; x < width; ++x) {
                const uint8_t* p = pixels + 4 * x;
                row[3 * x] = ontoBlack(p[0], p[3]);
                row[3 * x + 1] = ontoBlack(p[1], p[3]);
                row[3 * x + 2] = ontoBlack(p[2], p[3]);
            }
            pixels = row;
        }
        if (!sink.row(y, pixels)) {
            return false;
        }
    }
    return true;
}

// The largest halving, by powers of two, that keeps the picture no smaller than wanted.
int reductionFor(int width, int height, Size wanted) {
    // No wanted size in either direction means full size.
    if (wanted.width <= 0 && wanted.height <= 0) {
        return 1;
    }
    int divisor = 1;
    // Tries the next halving, rounding up as readWebp does for the scaled size. For 2600 x 1950
    // with 640 x 480 wanted, 2 gives 1300 x 975 and 4 gives 650 x 488, both large enough; 8 gives
    // 325 x 244, so the answer is 4.
    while (divisor < 64 && (width + 2 * divisor - 1) / (2 * divisor) >= wanted.width &&
           (height + 2 * divisor - 1) / (2 * divisor) >= wanted.height) {
        divisor *= 2;
    }
    return divisor;
}

// The bits of a lossless stream, least significant first.
struct Bits {
    const uint8_t* data;
    size_t size;
    size_t at = 0; // in bits
    bool read(int count, uint32_t& value) {
        value = 0;
        for (int i = 0; i < count; ++i, ++at) {
            if (at / 8 >= size) {
                return false;
            }
            value |= uint32_t((data[at / 8] >> (at % 8)) & 1) << i;
        }
        return true;
    }
};

// The pixels of each row that libwebp's lossless decoder holds for a stream whose transforms
// start at `stream`: a palette of few colours packs 2, 4 or 8 pixels into one. Only
// transforms that come before any sub-image are read (subtract green has none; a palette's
// own colours come after its count); past them the width is taken as it is.
int64_t heldWidth(const uint8_t* stream, size_t size, int width) {
    constexpr uint32_t subtractGreen = 2, colourIndexing = 3;
    Bits bits{stream, size};
    uint32_t more = 0, type = 0, colours = 0;
    while (bits.read(1, more) && more == 1 && bits.read(2, type)) {
        if (type == subtractGreen) {
            continue;
        }
        if (type != colourIndexing || !bits.read(8, colours)) {
            break;
        }
        int packing = colours + 1 > 16 ? 0 : colours + 1 > 4 ? 1 : colours + 1 > 2 ? 2 : 3;
        return (int64_t(width) + (1 << packing) - 1) >> packing;
    }
    return width;
}

// A chunk's payload among the first bytes of a RIFF file, or null (and size 0) where the
// bytes read end before it.
const uint8_t* chunkOf(const uint8_t* file, size_t have, const char* fourcc, size_t& size) {
    for (size_t at = 12; at + 8 <= have;) {
        size_t length = size_t(file[at + 4]) | size_t(file[at + 5]) << 8 |
                        size_t(file[at + 6]) << 16 | size_t(file[at + 7]) << 24;
        if (std::equal(fourcc, fourcc + 4, file + at)) {
            size = std::min(length, have - at - 8);
            return file + at + 8;
        }
        at += 8 + length + (length & 1);
    }
    size = 0;
    return nullptr;
}

// What libwebp holds, beside the output, to decode a still picture of `features`: a lossless
// picture's pixels whole, four bytes each (packed by a palette of few colours); a lossy
// picture's alpha plane whole, and where that plane is compressed the lossless decoder's
// pixels of it (four bytes each, or one, which cannot be told from its first bits). A lossy
// picture's own rows are decoded a few at a time.
int64_t heldByLibwebp(const uint8_t* file, size_t have, const WebPBitstreamFeatures& features) {
    constexpr int losslessFormat = 2;
    int64_t height = features.height;
    size_t size = 0;
    if (features.format == losslessFormat) {
        // The stream's signature and its 32 bits of size and version come before its
        // transforms.
        const uint8_t* stream = chunkOf(file, have, "VP8L", size);
        int64_t width = stream != nullptr && size > 5
                            ? heldWidth(stream + 5, size - 5, features.width)
                            : features.width;
        return width * height * 4;
    }
    if (!features.has_alpha) {
        return 0;
    }
    int64_t plane = int64_t(features.width) * height;
    const uint8_t* alpha = chunkOf(file, have, "ALPH", size);
    constexpr uint8_t uncompressed = 0;
    if (alpha != nullptr && size > 0 && (alpha[0] & 3) == uncompressed) {
        return plane;
    }
    int64_t width = alpha != nullptr && size > 1 ? heldWidth(alpha + 1, size - 1, features.width)
                                                 : features.width;
    return plane + width * height * 4;
}

// Keeps the configuration next to the incremental decoder because the decoder goes on using it
// after WebPIDecode returns. The decoder is deleted before the output buffer it writes to is
// freed.
struct Decoder {
    WebPDecoderConfig config{};
    WebPIDecoder* decoder = nullptr;
    ~Decoder() {
        if (decoder != nullptr) {
            WebPIDelete(decoder);
        }
        WebPFreeDecBuffer(&config.output);
    }
};

// Owns the demuxer's decoder, and with it the canvas that readAnimation hands on.
struct Animation {
    WebPAnimDecoder* decoder = nullptr;
    ~Animation() {
        if (decoder != nullptr) {
            WebPAnimDecoderDelete(decoder);
        }
    }
};

// Reads what is left of input into memory after the head already read.
Fault readAll(Input& input, Buffer& data, size_t& size, size_t have, Buffer& head) {
    size_t capacity = std::max(have, chunkSize) * 2;
    if (!data.allocate(capacity)) {
        return Fault::noMemory;
    }
    std::copy_n(head.data(), have, data.data());
    size = have;
    for (;;) {
        if (size == capacity) {
            Buffer larger;
            if (!larger.allocate(capacity * 2)) {
                return Fault::noMemory;
            }
            std::copy_n(data.data(), size, larger.data());
            data = std::move(larger);
            capacity *= 2;
        }
        if (size > maxAnimationBytes) {
            return Fault::tooLarge;
        }
        size_t got = input.read(data.data() + size, capacity - size);
        if (got == 0) {
            return input.failed ? Fault::cannotOpen : Fault::none;
        }
        size += got;
    }
}

Fault readAnimation(Input& input, Buffer& head, size_t have, Delivery& sink) {
    Buffer file;
    size_t size = 0;
    if (Fault fault = readAll(input, file, size, have, head); fault != Fault::none) {
        return fault;
    }
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) {
        return Fault::unsupported;
    }
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    WebPData data{file.data(), size};
    WebPAnimInfo info{};
    Animation animation;
    animation.decoder = WebPAnimDecoderNew(&data, &options);
    if (animation.decoder == nullptr || !WebPAnimDecoderGetInfo(animation.decoder, &info)) {
        return Fault::damaged;
    }
    if (Fault fault = checkSize(info.canvas_width, info.canvas_height, wholePixelLimit);
        fault != Fault::none) {
        return fault;
    }
    // The demuxer holds two canvases of RGBA beside the file.
    int64_t canvasBytes = int64_t(info.canvas_width) * info.canvas_height * 4;
    if (Fault fault = checkMemory(2 * canvasBytes + int64_t(size), input); fault != Fault::none) {
        return fault;
    }
    uint8_t* canvas = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(animation.decoder, &canvas, &timestamp)) {
        return Fault::damaged;
    }
    PictureInfo picture;
    picture.format = Format::webp;
    picture.width = picture.fileWidth = static_cast<int>(info.canvas_width);
    picture.height = picture.fileHeight = static_cast<int>(info.canvas_height);
    Buffer row;
    if (!row.allocate(size_t(picture.width) * 3)) {
        return Fault::noMemory;
    }
    if (!sink.begin(picture)) {
        return Fault::none;
    }
    handOn(canvas, 4 * picture.width, true, picture.width, 0, picture.height, row.data(), sink);
    return Fault::none;
}

} // namespace

Fault readWebp(Input& input, RowSink& rowSink) {
    Delivery sink{rowSink};
    Buffer chunk;
    if (!chunk.allocate(chunkSize)) {
        return Fault::noMemory;
    }
    size_t have = input.read(chunk.data(), chunkSize);
    WebPBitstreamFeatures features{};
    if (VP8StatusCode status = WebPGetFeatures(chunk.data(), have, &features)) {
        return status == VP8_STATUS_NOT_ENOUGH_DATA ? Fault::damaged : faultOf(status);
    }
    if (features.has_animation) {
        // The canvas (the size features gives) is held whole, twice, by the demuxer.
        if (Fault fault = checkSize(features.width, features.height, wholePixelLimit / 2);
            fault != Fault::none) {
            return fault;
        }
        return readAnimation(input, chunk, have, sink);
    }
    Decoder decoder;
    WebPDecoderConfig& config = decoder.config;
    if (!WebPInitDecoderConfig(&config)) {
        return Fault::unsupported;
    }
    PictureInfo picture;
    picture.format = Format::webp;
    picture.width = picture.fileWidth = features.width;
    picture.height = picture.fileHeight = features.height;
    int divisor = reductionFor(features.width, features.height,
                               sink.sink.wantedSize({features.width, features.height}));
    if (divisor > 1) {
        picture.width = (features.width + divisor - 1) / divisor;
        picture.height = (features.height + divisor - 1) / divisor;
        config.options.use_scaling = 1;
        config.options.scaled_width = picture.width;
        config.options.scaled_height = picture.height;
    }
    // The decoded picture is held whole (libwebp's incremental decoder keeps all its rows).
    bool alpha = features.has_alpha != 0;
    if (Fault fault = checkSize(picture.width, picture.height, wholePixelLimit);
        fault != Fault::none) {
        return fault;
    }
    int64_t decoded = int64_t(picture.width) * picture.height * (alpha ? 4 : 3);
    if (Fault fault = checkMemory(decoded + heldByLibwebp(chunk.data(), have, features), input);
        fault != Fault::none) {
        return fault;
    }
    config.output.colorspace = alpha ? MODE_RGBA : MODE_RGB;
    // A second thread filters rows while the first parses: 10% to 14% off a photograph's time
    // from 1920 x 1080 up, for 5% to 10% more processor time; nothing at 640 x 480, whose
    // parsing is most of it.
    config.options.use_threads =
        int64_t(features.width) * features.height >= threadedPixels && secondThreadFree() ? 1 : 0;
    decoder.decoder = WebPIDecode(nullptr, 0, &config);
    Buffer row;
    if (decoder.decoder == nullptr || !row.allocate(size_t(picture.width) * 3)) {
        return Fault::noMemory;
    }
    if (!sink.begin(picture)) {
        return Fault::none;
    }
    int handed = 0;
    for (;;) {
        VP8StatusCode status = WebPIAppend(decoder.decoder, chunk.data(), have);
        if (status != VP8_STATUS_OK && status != VP8_STATUS_SUSPENDED) {
            return faultOf(status);
        }
        int decoded = 0, width = 0, height = 0, stride = 0;
        const uint8_t* image = WebPIDecGetRGB(decoder.decoder, &decoded, &width, &height, &stride);
        if (image != nullptr && decoded > handed) {
            if (width != picture.width || height != picture.height) {
                return Fault::damaged;
            }
            if (!handOn(image, stride, alpha, width, handed, std::min(decoded, height), row.data(),
                        sink)) {
                return Fault::none;
            }
            handed = decoded;
        }
        if (status == VP8_STATUS_OK) {
            return handed == picture.height ? Fault::none : Fault::damaged;
        }
        have = input.read(chunk.data(), chunkSize);
        if (have == 0) {
            return input.failed ? Fault::cannotOpen : Fault::damaged;
        }
    }
}

} // namespace pictures
