#include "convert/load.h"

#include "convert/gif_form.h"
#include "loader/header.h"
#include "pictures/pictures.h"
#include "readgif/decode.h"
#include "readgif/draw.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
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

// The decoder draws every pixel of the first image: one past the pixel limits the other
// readers keep (pictures/pictures.h, --to-gif's among them) is refused as they refuse it,
// before the decoder spends minutes on billions of pixels. A large screen with a small image
// on it costs only the image.
bool firstImageTooLarge(const std::vector<uint8_t>& header) {
    if (header.size() < 13)
        return false;
    size_t at = 13 + ((header[10] & 0x80) != 0 ? 3u << ((header[10] & 7) + 1) : 0);
    if (header.size() < at + 10)
        return false;
    int64_t width = header[at + 5] | header[at + 6] << 8;
    int64_t height = header[at + 7] | header[at + 8] << 8;
    bool interlaced = (header[at + 9] & 0x40) != 0;
    return width * height > (interlaced ? pictures::wholePixelLimit : pictures::streamedPixelLimit);
}

// What the program's check of the header found wrong. It compares sizes as signed 16-bit
// numbers, so that a screen of more than 32767 pixels a side is smaller than any image.
std::string headerCheckReason(HeaderCheck check, const std::vector<uint8_t>& header) {
    if (check == HeaderCheck::noImageSeparator)
        return "no image follows the picture's screen";
    int width = header[6] | header[7] << 8, height = header[8] | header[9] << 8;
    if (width > INT16_MAX || height > INT16_MAX)
        return "the picture's screen is " + std::to_string(width) + " x " + std::to_string(height) +
               ", wider or taller than the " + std::to_string(INT16_MAX) +
               " pixels a side that the program takes";
    return "the first image is larger than the picture's screen";
}

} // namespace

std::string asReason(const char* message) {
    std::string s = message;
    if (!s.empty())
        s[0] = char(std::tolower(static_cast<unsigned char>(s[0])));
    return s;
}

std::unique_ptr<Conversion> Conversion::make() {
    std::unique_ptr<Conversion> conversion(new Conversion);
    startPicture(conversion->picture);
    return conversion;
}

LoadReport loadGif(const std::string& path, Conversion& conversion, const Placement& placement) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return {false, std::strerror(errno)};
    std::string why;
    std::vector<uint8_t> header;
    bool read = readGif87aHeader(file, header, why);
    std::fclose(file);
    if (!read)
        return {false, why};
    HeaderReads reads(header);
    PictureColours colours;
    if (HeaderCheck check = checkPictureHeader(reads, colours); check != HeaderCheck::accepted)
        return {false, headerCheckReason(check, header)};

    if (firstImageTooLarge(header))
        return {false, asReason(pictures::faultText(pictures::Fault::tooLarge))};
    readgif::Fault fault = readgif::decodeFile(path.c_str(), conversion.decoded);
    if (fault != readgif::Fault::none)
        return {false, asReason(readgif::faultText(fault))};
    if (placement.fit || placement.middle) {
        // The logical screen is the picture: at the top left as it is, or brought down.
        int width = header[6] | header[7] << 8, height = header[8] | header[9] << 8;
        int aspectByte = header[12];
        int drawnWidth = width, drawnHeight = height;
        if (width > readgif::screenWidth || height > readgif::screenHeight)
            readgif::fitScreen(width, height, aspectByte, drawnWidth, drawnHeight);
        const uint8_t colourZero = 0;
        placePicture(conversion.decoded.data(), 1, drawnWidth, drawnHeight, width, height,
                     aspectByte, placement, &colourZero);
    }
    // The screen the decoder drew is what the interactive program captures.
    captureScreen(conversion.picture, conversion.decoded, colours);
    return {};
}

PreviewWindow windowOf(const View& view) {
    return viewWindow(int16_t(view.zoom - 1), view.lines == 25 ? layout80x25 : layout80x50,
                      view.centreX, view.centreY);
}
