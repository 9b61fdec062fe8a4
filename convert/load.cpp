/*
 * Fills the program's global state from a GIF and sets the view on it. loadGif goes through the
 * file twice: first for the header, rebuilt in headerBytes for the check, then through the decoder
 * into decoded, which is copied to the machine's frame for the capture. resetProgram belongs
 * before a load and setView after it.
 */
#include "convert/load.h"

#include "colour/candidates.h"
#include "colour/display.h"
#include "convert/gif_form.h"
#include "loader/capture.h"
#include "loader/header.h"
#include "platform/machine/machine.h"
#include "readgif/decode.h"
#include "state/state.h"
#include "viewer/preview.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace convert {
namespace {

// The header check reads through plain functions; they read this copy of the header.
std::vector<std::uint8_t> headerBytes;
std::size_t headerNext = 0;

// Past the end of the copy the bytes read as 0, and the position still advances.
void readHeaderNext(int16_t count, uint8_t* into) {
    for (int16_t i = 0; i < count; ++i, ++headerNext)
        into[i] = headerNext < headerBytes.size() ? headerBytes[headerNext] : 0;
}

void readHeaderAt(int32_t position, int16_t count, uint8_t* into) {
    // Positions count from 1, so 14 is index 13; 0 and below are taken as 1.
    headerNext = std::size_t(std::max(position, int32_t{1}) - 1);
    readHeaderNext(count, into);
}

constexpr PictureReads headerReads{readHeaderAt, readHeaderNext};

readgif::Screen decoded;

} // namespace

std::string asReason(const char* message) {
    std::string s = message;
    if (!s.empty())
        s[0] = char(std::tolower(static_cast<unsigned char>(s[0])));
    return s;
}

void resetProgram() {
    createTables();
    loadBasePalette();
    machine().files.closeAll();
    setVideoMode(VideoMode::Colour320x200);
}

LoadReport loadGif(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return {false, std::strerror(errno)};
    std::string reason;
    bool read = readGif87aHeader(file, headerBytes, reason);
    std::fclose(file);
    if (!read)
        return {false, reason};
    if (checkPictureHeader(headerReads) != HeaderCheck::Accepted)
        return {false, "the first image is larger than the picture's screen"};

    readgif::Fault fault = readgif::decodeFile(path.c_str(), decoded);
    if (fault != readgif::Fault::none)
        return {false, asReason(readgif::faultText(fault))};
    // What the program runner does with the decoder's output, then the loader's capture.
    setVideoMode(VideoMode::Colour320x200);
    applyGifPalette();
    // capturePicture takes no argument, so the mode, palette and pixels must be in place before
    // it.
    std::copy(decoded.begin(), decoded.end(), machine().video.frame.begin());
    capturePicture();
    return {};
}

void setView(const View& view) {
    // Zoom 1..4 is held as 0..3, and any line count but 25 gives the 80 x 50 layout. The clamp
    // comes last because it works on the values just set.
    ViewState.zoom = int16_t(view.zoom - 1);
    ViewState.rowStep = view.lines == 25 ? layout80x25 : layout80x50;
    ViewState.centreX = view.centreX;
    ViewState.centreY = view.centreY;
    clampViewCentre();
}

} // namespace convert
