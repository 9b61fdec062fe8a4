#include "library/load.h"

#include "library/gif_form.h"
#include "library/header.h"
#include "library/rows.h"
#include "pictures/input.h"
#include "readgif/decode.h"
#include "readgif/draw.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The header check reads this copy of the header, zeros past its end as past a file's.
class HeaderReads final : public PictureReads {
  public:
    explicit HeaderReads(const std::vector<uint8_t>& header) : bytes(&header) {}

    void readNext(int16_t count, uint8_t* into) override {
        for (int16_t i = 0; i < count; ++i, ++next)
            into[i] = next < bytes->size() ? (*bytes)[next] : 0;
    }

    void readAt(int32_t position, int16_t count, uint8_t* into) override {
        next = size_t(std::max(position, int32_t{1}) - 1);
        readNext(count, into);
    }

  private:
    const std::vector<uint8_t>* bytes;
    size_t next = 0;
};

LoadReport failure(LoadFault fault, std::string why) {
    return {false, fault, std::move(why)};
}

// What the program's check of the header found wrong. It compares sizes as signed 16-bit
// numbers, so that a screen of more than 32767 pixels a side is smaller than any image.
std::string headerCheckReason(HeaderCheck check, const GifHeader& header) {
    if (check == HeaderCheck::noImageSeparator)
        return "no image follows the picture's screen";
    if (header.screenWidth > INT16_MAX || header.screenHeight > INT16_MAX)
        return "the picture's screen is " + std::to_string(header.screenWidth) + " x " +
               std::to_string(header.screenHeight) + ", wider or taller than the " +
               std::to_string(INT16_MAX) + " pixels a side that the program takes";
    return "the first image is larger than the picture's screen";
}

// A GIF through the header check (on its GIF87a form), the decoder, the capture and the
// matching of its colours.
LoadReport loadGif(pictures::Input& input, Conversion& conversion, const Placement& placement) {
    std::string why;
    GifHeader header;
    if (!readGif87aHeader(input, header, why))
        return failure(input.failed ? LoadFault::cannotOpen : LoadFault::damaged, why);
    HeaderReads reads(header.bytes);
    PictureColours colours;
    if (HeaderCheck check = checkPictureHeader(reads, colours); check != HeaderCheck::accepted)
        return failure(LoadFault::damaged, headerCheckReason(check, header));
    conversion.width = header.screenWidth;
    conversion.height = header.screenHeight;

    // The decoder draws every pixel of the first image: one past the pixel limits the other
    // readers keep (pictures/pictures.h, --to-gif's among them) is refused as they refuse it,
    // before the decoder spends minutes on billions of pixels. A large screen with a small
    // image on it costs only the image.
    if (int64_t{header.imageWidth} * header.imageHeight >
        (header.interlaced ? pictures::wholePixelLimit : pictures::streamedPixelLimit))
        return failure(LoadFault::tooLarge,
                       asReason(pictures::faultText(pictures::Fault::tooLarge)));
    // The decoder reads the file's descriptor itself, from its first byte: stdio may keep the
    // bytes it has read in its buffer and the descriptor past them.
    int descriptor = input.file != nullptr ? fileno(input.file) : -1;
    if (descriptor >= 0 && ::lseek(descriptor, 0, SEEK_SET) != 0)
        return failure(LoadFault::cannotOpen, std::strerror(errno));
    readgif::Fault fault = descriptor >= 0
                               ? readgif::decodeDescriptor(descriptor, conversion.decoded)
                               : readgif::decodeMemory(input.data, input.size, conversion.decoded);
    if (fault != readgif::Fault::none)
        return failure(fault == readgif::Fault::cannotOpen ? LoadFault::cannotOpen
                       : fault == readgif::Fault::noMemory ? LoadFault::noMemory
                                                           : LoadFault::damaged,
                       asReason(readgif::faultText(fault)));
    if (placement.fit || placement.middle) {
        // The logical screen is the picture: at the top left as it is, or brought down.
        int width = header.screenWidth, height = header.screenHeight;
        int drawnWidth = width, drawnHeight = height;
        if (width > readgif::screenWidth || height > readgif::screenHeight)
            readgif::fitScreen(width, height, header.aspectByte, drawnWidth, drawnHeight);
        const uint8_t colourZero = 0;
        placePicture(conversion.decoded.data(), 1, drawnWidth, drawnHeight, width, height,
                     header.aspectByte, placement, &colourZero);
    }
    // The screen the decoder drew is what the interactive program captures.
    captureScreen(conversion.picture, conversion.decoded, colours);
    return {};
}

// The picture on `input`, at its first byte, read by the way its kind is read.
LoadReport loadInput(pictures::Input& input, PictureKind kind, Conversion& conversion,
                     const Placement& placement) {
    if (kind.programGif)
        return loadGif(input, conversion, placement);
    return loadRows(input, kind.format, conversion, placement);
}

LoadReport cannotRead() {
    return failure(LoadFault::cannotOpen,
                   asReason(pictures::faultText(pictures::Fault::cannotOpen)));
}

} // namespace

std::string asReason(const char* message) {
    std::string s = message;
    if (!s.empty())
        s[0] = char(std::tolower(static_cast<unsigned char>(s[0])));
    return s;
}

std::unique_ptr<Conversion> Conversion::make() {
    std::unique_ptr<Conversion> conversion(new (std::nothrow) Conversion);
    if (conversion != nullptr)
        conversion->restart();
    return conversion;
}

void Conversion::restart() {
    startPicture(picture);
    width = 0;
    height = 0;
}

PictureKind pictureKindOf(const uint8_t* bytes, size_t count) {
    return {pictures::formatOf(bytes, count), looksLikeGif(bytes, count)};
}

LoadReport loadPicture(const PictureSource& source, Conversion& conversion,
                       const Placement& placement) {
    pictures::Input input;
    if (source.path == nullptr) {
        input.data = source.bytes;
        input.size = source.size;
        return loadInput(input, pictureKindOf(source.bytes, source.size), conversion, placement);
    }
    struct stat status;
    if (::stat(source.path, &status) != 0)
        return failure(LoadFault::cannotOpen, std::strerror(errno));
    if (S_ISDIR(status.st_mode))
        return failure(LoadFault::cannotOpen, std::strerror(EISDIR));
    int descriptor = ::open(source.path, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return failure(LoadFault::cannotOpen, std::strerror(errno));
    if (!S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return cannotRead();
    }
    // The first bytes are read past stdio, so that its buffer is chosen for the reading that
    // follows: the readers' large one, or for a GIF (whose header alone is read through it,
    // the decoder reading the descriptor itself) stdio's own.
    uint8_t head[sniffBytes] = {};
    ssize_t got = ::pread(descriptor, head, sizeof head, 0);
    input.file = got >= 0 ? ::fdopen(descriptor, "rb") : nullptr;
    if (input.file == nullptr) {
        ::close(descriptor);
        return cannotRead();
    }
    PictureKind kind = pictureKindOf(head, size_t(got));
    // The buffer outlives the file's closing.
    pictures::Buffer block;
    if (!kind.programGif && block.allocate(pictures::readBlock))
        std::setvbuf(input.file, reinterpret_cast<char*>(block.data()), _IOFBF,
                     pictures::readBlock);
    LoadReport report = loadInput(input, kind, conversion, placement);
    if (report.ok && std::ferror(input.file) != 0)
        report = cannotRead();
    std::fclose(input.file);
    return report;
}
