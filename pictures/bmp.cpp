// BMP through SDL's loader (every BMP variant Windows and OS/2 write: 1 to 32 bits, RLE, bit
// fields), which holds the picture whole, so its size is checked from the header first.
#include <SDL.h>

#include "pictures/input.h"
#include "pictures/library.h"

namespace pictures {
namespace {

// SDL is loaded when the first BMP is read, not when the program starts: every other format,
// and every run that reads no BMP, does without it and the fifty libraries it brings.
struct SdlLoader {
    decltype(&SDL_RWFromFP) rwFromFile = nullptr;
    decltype(&SDL_RWFromConstMem) rwFromMemory = nullptr;
    decltype(&SDL_LoadBMP_RW) loadBmp = nullptr;
    decltype(&SDL_ConvertSurfaceFormat) convertSurface = nullptr;
    decltype(&SDL_FreeSurface) freeSurface = nullptr;
};

// The functions the reader takes from the library, by their names there.
const auto sdlFunctions = std::tuple{
    std::pair{"SDL_RWFromFP", &SdlLoader::rwFromFile},
    std::pair{"SDL_RWFromConstMem", &SdlLoader::rwFromMemory},
    std::pair{"SDL_LoadBMP_RW", &SdlLoader::loadBmp},
    std::pair{"SDL_ConvertSurfaceFormat", &SdlLoader::convertSurface},
    std::pair{"SDL_FreeSurface", &SdlLoader::freeSurface},
};

// SDL's functions, or null ones when it cannot be loaded.
const SdlLoader& sdl() {
    static const SdlLoader loaded = loadFunctions(TG_SDL_LIBRARY, sdlFunctions);
    return loaded;
}

struct Surface {
    SDL_Surface* surface = nullptr;
    ~Surface() {
        if (surface != nullptr) {
            sdl().freeSurface(surface);
        }
    }
};

int32_t littleEndian(const uint8_t* bytes, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = value << 8 | bytes[i];
    }
    return static_cast<int32_t>(value);
}

// What the headers say, checked before SDL allocates: the size (a negative height means rows
// stored top down), and for run-length data, which SDL reads to wherever the file ends, that
// the file holds all the data the header counts.
Fault checkHeader(Input& input) {
    uint8_t head[38] = {};
    size_t got = input.read(head, sizeof head);
    int64_t size = inputSize(input);
    input.position = 0;
    if (size < 0 || input.failed) {
        return Fault::cannotOpen;
    }
    if (got < 26) {
        return Fault::damaged;
    }
    bool core = littleEndian(head + 14, 4) == 12;
    int64_t width = core ? littleEndian(head + 18, 2) : littleEndian(head + 18, 4);
    int64_t height = core ? littleEndian(head + 20, 2) : littleEndian(head + 22, 4);
    if (height < 0) {
        height = -height;
    }
    if (width <= 0 || height <= 0) {
        return Fault::damaged;
    }
    if (Fault fault = checkSize(width, height, wholePixelLimit); fault != Fault::none) {
        return fault;
    }
    // SDL holds the picture whole: indices of up to 8 bits as a byte a pixel, anything else
    // as the file stores it and then again as RGBA. Only run-length data claims more pixels
    // than its bytes hold.
    size_t bitsAt = core ? 24 : 28;
    int64_t bits = got >= bitsAt + 2 ? littleEndian(head + bitsAt, 2) : 32;
    int64_t held = bits <= 8 ? width * height : width * height * ((bits + 7) / 8 + 4);
    if (Fault fault = checkMemory(held, input); fault != Fault::none) {
        return fault;
    }
    int64_t dataOffset = uint32_t(littleEndian(head + 10, 4));
    bool whole = !core && got == sizeof head;
    uint32_t compression = whole ? uint32_t(littleEndian(head + 30, 4)) : 0;
    int64_t dataSize = whole ? uint32_t(littleEndian(head + 34, 4)) : 0;
    bool runLength = compression == 1 || compression == 2;
    if (dataOffset >= size || (runLength && dataOffset + dataSize > size)) {
        return Fault::damaged;
    }
    return Fault::none;
}

Fault handIndices(const SDL_Surface* surface, Delivery& sink) {
    PictureInfo picture;
    picture.format = Format::bmp;
    picture.width = picture.fileWidth = surface->w;
    picture.height = picture.fileHeight = surface->h;
    const SDL_Palette* palette = surface->format->palette;
    picture.colourCount = palette->ncolors < 256 ? palette->ncolors : 256;
    for (int i = 0; i < picture.colourCount; ++i) {
        const SDL_Color& c = palette->colors[i];
        picture.colours[i] = {c.r, c.g, c.b};
    }
    if (picture.colourCount == 0) {
        return Fault::damaged;
    }
    const auto* pixels = static_cast<const uint8_t*>(surface->pixels);
    for (int y = 0; y < surface->h; ++y) {
        const uint8_t* row = pixels + size_t(surface->pitch) * size_t(y);
        for (int x = 0; x < surface->w; ++x) {
            if (row[x] >= picture.colourCount) {
                return Fault::damaged;
            }
        }
        if (y == 0 && !sink.begin(picture)) {
            return Fault::none;
        }
        if (!sink.row(y, row)) {
            return Fault::none;
        }
    }
    return Fault::none;
}

Fault handColours(SDL_Surface* loaded, Delivery& sink) {
    Surface rgba;
    rgba.surface = sdl().convertSurface(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    Buffer row;
    if (rgba.surface == nullptr || !row.allocate(size_t(loaded->w) * 3)) {
        return Fault::noMemory;
    }
    PictureInfo picture;
    picture.format = Format::bmp;
    picture.width = picture.fileWidth = loaded->w;
    picture.height = picture.fileHeight = loaded->h;
    if (!sink.begin(picture)) {
        return Fault::none;
    }
    const auto* pixels = static_cast<const uint8_t*>(rgba.surface->pixels);
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* p = pixels + size_t(rgba.surface->pitch) * size_t(y);
        for (int x = 0; x < picture.width; ++x, p += 4) {
            row.data()[3 * x] = ontoBlack(p[0], p[3]);
            row.data()[3 * x + 1] = ontoBlack(p[1], p[3]);
            row.data()[3 * x + 2] = ontoBlack(p[2], p[3]);
        }
        if (!sink.row(y, row.data())) {
            return Fault::none;
        }
    }
    return Fault::none;
}

} // namespace

Fault readBmp(Input& input, RowSink& rowSink) {
    Delivery sink{rowSink};
    if (Fault fault = checkHeader(input); fault != Fault::none) {
        return fault;
    }
    if (sdl().loadBmp == nullptr) {
        return Fault::unsupported; // this machine lacks the library the reader is built on
    }
    SDL_RWops* stream = input.file != nullptr
                            ? sdl().rwFromFile(input.file, SDL_FALSE)
                            : sdl().rwFromMemory(input.data, static_cast<int>(input.size));
    if (stream == nullptr) {
        return Fault::noMemory;
    }
    Surface loaded;
    loaded.surface = sdl().loadBmp(stream, 1);
    if (loaded.surface == nullptr) {
        return Fault::damaged;
    }
    const SDL_PixelFormat* format = loaded.surface->format;
    if (format->palette != nullptr && format->BitsPerPixel == 8) {
        return handIndices(loaded.surface, sink);
    }
    return handColours(loaded.surface, sink);
}

} // namespace pictures
