// TIFF through libtiff's RGBA interface, which reads every kind of TIFF it knows (any bit
// depth, palette, grey, YCbCr, CMYK, strips or tiles, any compression it was built with) into
// one whole raster, so the size is checked first. Its messages go to handlers that keep them.
#include <cstring>

#include <tiffio.h>

#include "pictures/input.h"
#include "pictures/library.h"

namespace pictures {
namespace {

// libtiff is loaded when the first TIFF is read, not when the program starts: it brings a
// C++ library of its own and five compression libraries.
struct TiffLoader {
    decltype(&TIFFSetErrorHandler) setErrorHandler = nullptr;
    decltype(&TIFFSetWarningHandler) setWarningHandler = nullptr;
    decltype(&TIFFOpenOptionsAlloc) optionsAlloc = nullptr;
    decltype(&TIFFOpenOptionsFree) optionsFree = nullptr;
    decltype(&TIFFOpenOptionsSetErrorHandlerExtR) optionsErrorHandler = nullptr;
    decltype(&TIFFOpenOptionsSetWarningHandlerExtR) optionsWarningHandler = nullptr;
    decltype(&TIFFOpenOptionsSetMaxSingleMemAlloc) optionsMaxAllocation = nullptr;
    decltype(&TIFFClientOpenExt) clientOpen = nullptr;
    decltype(&TIFFClose) close = nullptr;
    decltype(&TIFFGetField) getField = nullptr;
    decltype(&TIFFRGBAImageOK) rgbaImageOk = nullptr;
    decltype(&TIFFReadRGBAImageOriented) readRgbaImage = nullptr;
};

TiffLoader loadTiff() {
    TiffLoader tiff;
    void* library = loadLibrary(TG_TIFF_LIBRARY);
    if (library == nullptr || !findFunction(library, "TIFFSetErrorHandler", tiff.setErrorHandler) ||
        !findFunction(library, "TIFFSetWarningHandler", tiff.setWarningHandler) ||
        !findFunction(library, "TIFFOpenOptionsAlloc", tiff.optionsAlloc) ||
        !findFunction(library, "TIFFOpenOptionsFree", tiff.optionsFree) ||
        !findFunction(library, "TIFFOpenOptionsSetErrorHandlerExtR", tiff.optionsErrorHandler) ||
        !findFunction(library, "TIFFOpenOptionsSetWarningHandlerExtR",
                      tiff.optionsWarningHandler) ||
        !findFunction(library, "TIFFOpenOptionsSetMaxSingleMemAlloc", tiff.optionsMaxAllocation) ||
        !findFunction(library, "TIFFClientOpenExt", tiff.clientOpen) ||
        !findFunction(library, "TIFFClose", tiff.close) ||
        !findFunction(library, "TIFFGetField", tiff.getField) ||
        !findFunction(library, "TIFFRGBAImageOK", tiff.rgbaImageOk) ||
        !findFunction(library, "TIFFReadRGBAImageOriented", tiff.readRgbaImage)) {
        return TiffLoader{};
    }
    return tiff;
}

// libtiff's functions, or null ones when it cannot be loaded.
const TiffLoader& lib() {
    static const TiffLoader loaded = loadTiff();
    return loaded;
}

// No single block libtiff allocates for a strip or a tile needs to be larger.
constexpr tmsize_t maxTiffAllocation = tmsize_t{256} << 20;

struct Source {
    Input& input;
    std::int64_t size = 0;
};

tmsize_t readBytes(thandle_t handle, void* into, tmsize_t count) {
    auto* source = static_cast<Source*>(handle);
    return count <= 0 ? 0 : tmsize_t(source->input.read(into, std::size_t(count)));
}

tmsize_t writeNothing(thandle_t, void*, tmsize_t) {
    return -1;
}

toff_t seekTo(thandle_t handle, toff_t offset, int whence) {
    auto* source = static_cast<Source*>(handle);
    Input& input = source->input;
    std::int64_t base = whence == SEEK_SET      ? 0
                        : whence == SEEK_END    ? source->size
                        : input.file != nullptr ? std::ftell(input.file)
                                                : std::int64_t(input.position);
    std::int64_t target = base + std::int64_t(offset);
    if (target < 0 || target > source->size) {
        return toff_t(-1);
    }
    if (input.file != nullptr) {
        return std::fseek(input.file, long(target), SEEK_SET) == 0 ? toff_t(target) : toff_t(-1);
    }
    input.position = std::size_t(target);
    return toff_t(target);
}

int closeNothing(thandle_t) {
    return 0;
}

toff_t sizeOf(thandle_t handle) {
    return toff_t(static_cast<Source*>(handle)->size);
}

int mapNothing(thandle_t, void**, toff_t*) {
    return 0;
}

void unmapNothing(thandle_t, void*, toff_t) {}

// Keeps libtiff's messages from standard error; an error ends the reading through the return
// value of the call that met it.
int keepQuiet(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

struct File {
    TIFFOpenOptions* options = lib().optionsAlloc();
    TIFF* tiff = nullptr;
    ~File() {
        if (tiff != nullptr) {
            lib().close(tiff);
        }
        if (options != nullptr) {
            lib().optionsFree(options);
        }
    }
};

} // namespace

Fault readTiff(Input& input, RowSink& rowSink) {
    Delivery sink{rowSink};
    if (lib().readRgbaImage == nullptr) {
        return Fault::unsupported; // this machine lacks the library the reader is built on
    }
    // Messages met before a file is open go to the process-wide handlers.
    lib().setErrorHandler(nullptr);
    lib().setWarningHandler(nullptr);
    Source source{input, inputSize(input)};
    if (source.size < 0) {
        return Fault::cannotOpen;
    }
    File file;
    if (file.options == nullptr) {
        return Fault::noMemory;
    }
    lib().optionsErrorHandler(file.options, keepQuiet, nullptr);
    lib().optionsWarningHandler(file.options, keepQuiet, nullptr);
    lib().optionsMaxAllocation(file.options, maxTiffAllocation);
    // "m": the file is read through the calls above, never mapped.
    file.tiff = lib().clientOpen("picture", "rm", &source, readBytes, writeNothing, seekTo,
                                 closeNothing, sizeOf, mapNothing, unmapNothing, file.options);
    if (file.tiff == nullptr) {
        return input.failed ? Fault::cannotOpen : Fault::damaged;
    }
    std::uint32_t width = 0, height = 0;
    if (lib().getField(file.tiff, TIFFTAG_IMAGEWIDTH, &width) != 1 ||
        lib().getField(file.tiff, TIFFTAG_IMAGELENGTH, &height) != 1 || width == 0 || height == 0) {
        return Fault::damaged;
    }
    if (Fault fault = checkSize(width, height, wholePixelLimit); fault != Fault::none) {
        return fault;
    }
    char why[1024] = {};
    if (!lib().rgbaImageOk(file.tiff, why)) {
        return Fault::unsupported;
    }
    Buffer raster;
    Buffer row;
    if (!raster.allocate(std::size_t(width) * height * 4) ||
        !row.allocate(std::size_t(width) * 3)) {
        return Fault::noMemory;
    }
    // Rows top down; each pixel's bytes are red, green, blue, alpha in memory, and a picture
    // with alpha comes premultiplied, that is composited onto black already.
    auto* pixels = reinterpret_cast<std::uint32_t*>(raster.data());
    if (!lib().readRgbaImage(file.tiff, width, height, pixels, ORIENTATION_TOPLEFT, 1)) {
        return input.failed ? Fault::cannotOpen : Fault::damaged;
    }
    PictureInfo picture;
    picture.format = Format::tiff;
    picture.width = picture.fileWidth = int(width);
    picture.height = picture.fileHeight = int(height);
    if (!sink.begin(picture)) {
        return Fault::none;
    }
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint32_t* from = pixels + std::size_t(y) * width;
        for (std::uint32_t x = 0; x < width; ++x) {
            row.data()[3 * x] = std::uint8_t(TIFFGetR(from[x]));
            row.data()[3 * x + 1] = std::uint8_t(TIFFGetG(from[x]));
            row.data()[3 * x + 2] = std::uint8_t(TIFFGetB(from[x]));
        }
        if (!sink.row(int(y), row.data())) {
            return Fault::none;
        }
    }
    return Fault::none;
}

} // namespace pictures
