/*
 * Opens the chosen picture, lets the library's check read it through channel 2, and moves the
 * resulting colours into the program's state before decoding starts.
 */
#include "loader/header.h"

#include "loader/capture.h"
#include "platform/platform.h"
#include "screens/screens.h"
#include "state/state.h"

namespace {

constexpr int16_t pictureChannel = 2;

} // namespace

void PictureFileReads::readAt(int32_t position, int16_t count, uint8_t* into) {
    readBytesAt(pictureChannel, position, count, into);
}

void PictureFileReads::readNext(int16_t count, uint8_t* into) {
    readBytes(pictureChannel, count, into);
}

HeaderCheck checkPictureHeader(PictureReads& reads) {
    PictureColours colours{GifPalette, paletteLastIndex, brightestIndex, darkestIndex};
    HeaderCheck check = checkPictureHeader(reads, colours);
    // Copied back whatever the verdict, so a refused header can change these too; fields the check
    // leaves alone keep their earlier values.
    GifPalette = colours.palette;
    paletteLastIndex = colours.lastIndex;
    brightestIndex = colours.brightest;
    darkestIndex = colours.darkest;
    return check;
}

Stage readPictureHeader() {
    openBinaryFile(pictureSpec, pictureChannel);
    PictureFileReads reads;
    if (checkPictureHeader(reads) != HeaderCheck::accepted) {
        pictureRefused(pictureChannel);
        showPictureError();
    }
    // The next stage gives the decoder pictureSpec, not this channel.
    closeFile(pictureChannel);
    return Stage{decodeAndCapture};
}
