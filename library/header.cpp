#include "library/header.h"

namespace {

constexpr uint8_t imageSeparator = 44; // ','
constexpr uint8_t tablePresent = 0x80;
constexpr uint8_t tableSizeField = 0x07;

// A little-endian 16-bit value as the signed integer the program keeps: 32768 and above are
// negative.
int16_t signedWord(const uint8_t bytes[2]) {
    return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | bytes[1] << 8));
}

int16_t readWordAt(PictureReads& reads, int32_t position) {
    uint8_t bytes[2];
    reads.readAt(position, 2, bytes);
    return signedWord(bytes);
}

int16_t readNextWord(PictureReads& reads) {
    uint8_t bytes[2];
    reads.readNext(2, bytes);
    return signedWord(bytes);
}

uint8_t readNextByte(PictureReads& reads) {
    uint8_t byte;
    reads.readNext(1, &byte);
    return byte;
}

// 2^bits - 1 for the table size field N of a flags byte, where bits = N + 1.
int16_t lastIndexFor(uint8_t flags) {
    int16_t tableBits = int16_t((flags & tableSizeField) + 1);
    return int16_t((1 << tableBits) - 1);
}

} // namespace

void readColourTable(PictureReads& reads, PictureColours& colours) {
    int16_t smallestSum = 255;
    int16_t largestSum = 0;
    colours.darkest = 0;
    colours.brightest = 0;
    for (int16_t i = 0; i <= colours.lastIndex; ++i) {
        uint8_t rgb[3];
        reads.readNext(3, rgb);
        Colour& entry = colours.palette[size_t(i)];
        for (int c = 0; c < 3; ++c)
            entry[c] = int16_t(rgb[c] >> 2);
        int16_t sum = int16_t(entry[0] + entry[1] + entry[2]);
        if (sum < smallestSum) {
            colours.darkest = i;
            smallestSum = sum;
        }
        if (sum > largestSum) {
            colours.brightest = i;
            largestSum = sum;
        }
    }
}

HeaderCheck checkPictureHeader(PictureReads& reads, PictureColours& colours) {
    int16_t screenWidth = readWordAt(reads, 7);
    int16_t screenHeight = readWordAt(reads, 9);
    uint8_t screenFlags;
    reads.readAt(11, 1, &screenFlags);
    colours.lastIndex = lastIndexFor(screenFlags);
    // The background index and the aspect byte are not used; reading goes on at position 14.
    uint8_t unused;
    reads.readAt(12, 1, &unused);
    reads.readAt(13, 1, &unused);
    if (screenFlags & tablePresent)
        readColourTable(reads, colours);

    if (readNextByte(reads) != imageSeparator)
        return HeaderCheck::noImageSeparator;
    readNextWord(reads); // image left and top: not used
    readNextWord(reads);
    int16_t imageWidth = readNextWord(reads);
    int16_t imageHeight = readNextWord(reads);
    if (!(screenWidth >= imageWidth && screenHeight >= imageHeight))
        return HeaderCheck::imageTooLarge;

    uint8_t imageFlags = readNextByte(reads);
    if (imageFlags & tablePresent) {
        colours.lastIndex = lastIndexFor(imageFlags);
        readColourTable(reads, colours);
    }
    return HeaderCheck::accepted;
}
