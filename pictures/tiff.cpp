// TIFF through libtiff's RGBA interface, which reads every kind of TIFF it knows (any bit
// depth, palette, grey, YCbCr, CMYK, strips or tiles, any compression it was built with) into
// a raster. The raster is a band of whole strips or rows of tiles at a time, not the whole
// picture, where the file's rows run top down (nearly every TIFF); what a band and its strip
// need is checked against the file's budget first. Its messages go to handlers that keep them.
#include <algorithm>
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
    decltype(&TIFFGetFieldDefaulted) getFieldDefaulted = nullptr;
    decltype(&TIFFIsTiled) isTiled = nullptr;
    decltype(&TIFFStripSize64) stripSize = nullptr;
    decltype(&TIFFTileSize64) tileSize = nullptr;
    decltype(&TIFFRGBAImageOK) rgbaImageOk = nullptr;
    decltype(&TIFFRGBAImageBegin) rgbaImageBegin = nullptr;
    decltype(&TIFFRGBAImageGet) rgbaImageGet = nullptr;
    decltype(&TIFFRGBAImageEnd) rgbaImageEnd = nullptr;
};

// The functions the reader takes from the library, by their names there.
const auto tiffFunctions = std::tuple{
    std::pair{"TIFFSetErrorHandler", &TiffLoader::setErrorHandler},
    std::pair{"TIFFSetWarningHandler", &TiffLoader::setWarningHandler},
    std::pair{"TIFFOpenOptionsAlloc", &TiffLoader::optionsAlloc},
    std::pair{"TIFFOpenOptionsFree", &TiffLoader::optionsFree},
    std::pair{"TIFFOpenOptionsSetErrorHandlerExtR", &TiffLoader::optionsErrorHandler},
    std::pair{"TIFFOpenOptionsSetWarningHandlerExtR", &TiffLoader::optionsWarningHandler},
    std::pair{"TIFFOpenOptionsSetMaxSingleMemAlloc", &TiffLoader::optionsMaxAllocation},
    std::pair{"TIFFClientOpenExt", &TiffLoader::clientOpen},
    std::pair{"TIFFClose", &TiffLoader::close},
    std::pair{"TIFFGetField", &TiffLoader::getField},
    std::pair{"TIFFGetFieldDefaulted", &TiffLoader::getFieldDefaulted},
    std::pair{"TIFFIsTiled", &TiffLoader::isTiled},
    std::pair{"TIFFStripSize64", &TiffLoader::stripSize},
    std::pair{"TIFFTileSize64", &TiffLoader::tileSize},
    std::pair{"TIFFRGBAImageOK", &TiffLoader::rgbaImageOk},
    std::pair{"TIFFRGBAImageBegin", &TiffLoader::rgbaImageBegin},
    std::pair{"TIFFRGBAImageGet", &TiffLoader::rgbaImageGet},
    std::pair{"TIFFRGBAImageEnd", &TiffLoader::rgbaImageEnd},
};

// libtiff's functions, or null ones when it cannot be loaded.
const TiffLoader& lib() {
    static const TiffLoader loaded = loadFunctions(TG_TIFF_LIBRARY, tiffFunctions);
    return loaded;
}

// A band holds at least this many rows, so that a file of one-row strips is not read a row a
// call.
constexpr uint32_t bandRows = 64;

struct Source {
    Input& input;
    int64_t size = 0;
};

tmsize_t readBytes(thandle_t handle, void* into, tmsize_t count) {
    auto* source = static_cast<Source*>(handle);
    return count <= 0 ? 0 : tmsize_t(source->input.read(into, size_t(count)));
}

tmsize_t writeNothing(thandle_t, void*, tmsize_t) {
    return -1;
}

toff_t seekTo(thandle_t handle, toff_t offset, int whence) {
    auto* source = static_cast<Source*>(handle);
    Input& input = source->input;
    int64_t base = whence == SEEK_SET      ? 0
                   : whence == SEEK_END    ? source->size
                   : input.file != nullptr ? std::ftell(input.file)
                                           : int64_t(input.position);
    int64_t target = base + int64_t(offset);
    if (target < 0 || target > source->size) {
        return toff_t(-1);
    }
    if (input.file != nullptr) {
        return std::fseek(input.file, long(target), SEEK_SET) == 0 ? toff_t(target) : toff_t(-1);
    }
    input.position = size_t(target);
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
    TIFFRGBAImage image{};
    bool imageBegun = false;
    ~File() {
        if (imageBegun) {
            lib().rgbaImageEnd(&image);
        }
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
    if (lib().rgbaImageEnd == nullptr) {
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
    lib().optionsMaxAllocation(file.options, tmsize_t(readingBudget(input)));
    // "m": the file is read through the calls above, never mapped.
    file.tiff = lib().clientOpen("picture", "rm", &source, readBytes, writeNothing, seekTo,
                                 closeNothing, sizeOf, mapNothing, unmapNothing, file.options);
    if (file.tiff == nullptr) {
        return input.failed ? Fault::cannotOpen : Fault::damaged;
    }
    uint32_t width = 0, height = 0;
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
    // A band is whole strips (or rows of tiles), the unit libtiff decodes; a file whose rows do
    // not run top down is read in one band, as libtiff flips it whole.
    bool tiled = lib().isTiled(file.tiff) != 0;
    uint32_t unitRows = 0;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    if (tiled ? lib().getField(file.tiff, TIFFTAG_TILELENGTH, &unitRows) != 1
              : lib().getFieldDefaulted(file.tiff, TIFFTAG_ROWSPERSTRIP, &unitRows) != 1) {
        return Fault::damaged;
    }
    lib().getFieldDefaulted(file.tiff, TIFFTAG_ORIENTATION, &orientation);
    unitRows = std::clamp<uint32_t>(unitRows, 1, height);
    uint32_t band = (std::max(bandRows, unitRows) + unitRows - 1) / unitRows * unitRows;
    if (orientation != ORIENTATION_TOPLEFT || band > height) {
        band = height;
    }
    uint64_t unitBytes = tiled ? lib().tileSize(file.tiff) : lib().stripSize(file.tiff);
    int64_t held = int64_t(width) * band * 4 + int64_t(unitBytes) + width * 3;
    if (Fault fault = checkMemory(held, input); fault != Fault::none) {
        return fault;
    }
    Buffer raster;
    Buffer row;
    if (!raster.allocate(size_t(width) * band * 4) || !row.allocate(size_t(width) * 3)) {
        return Fault::noMemory;
    }
    if (!lib().rgbaImageBegin(&file.image, file.tiff, 1, why)) {
        return Fault::unsupported;
    }
    file.imageBegun = true;
    file.image.req_orientation = ORIENTATION_TOPLEFT;
    PictureInfo picture;
    picture.format = Format::tiff;
    picture.width = picture.fileWidth = int(width);
    picture.height = picture.fileHeight = int(height);
    // Rows top down; each pixel's bytes are red, green, blue, alpha in memory, and a picture
    // with alpha comes premultiplied, that is composited onto black already.
    auto* pixels = reinterpret_cast<uint32_t*>(raster.data());
    for (uint32_t top = 0; top < height; top += band) {
        uint32_t rows = std::min(band, height - top);
        file.image.row_offset = int(top);
        file.image.col_offset = 0;
        if (!lib().rgbaImageGet(&file.image, pixels, width, rows)) {
            return input.failed ? Fault::cannotOpen : Fault::damaged;
        }
        if (top == 0 && !sink.begin(picture)) {
            return Fault::none;
        }
        for (uint32_t y = 0; y < rows; ++y) {
            const uint32_t* from = pixels + size_t(y) * width;
            for (uint32_t x = 0; x < width; ++x) {
                row.data()[3 * x] = uint8_t(TIFFGetR(from[x]));
                row.data()[3 * x + 1] = uint8_t(TIFFGetG(from[x]));
                row.data()[3 * x + 2] = uint8_t(TIFFGetB(from[x]));
            }
            if (!sink.row(int(top + y), row.data())) {
                return Fault::none;
            }
        }
    }
    return Fault::none;
}

} // namespace pictures
