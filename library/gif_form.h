// The header of a GIF as a GIF87a file of the same picture holds it: the screen descriptor and
// global table, then straight away the first image's descriptor and local table. Extension
// blocks before the first image (graphic control, comments, application and plain text
// blocks) are left out; they change nothing the program shows. The one walk over a GIF's
// header also gives the sizes the load entry needs of it, so nothing else parses it again.
#pragma once

#include "pictures/input.h"

#include <cstdint>
#include <string>
#include <vector>

struct GifHeader {
    std::vector<uint8_t> bytes; // the GIF87a form, which the header check reads
    int screenWidth = 0, screenHeight = 0;
    int aspectByte = 0; // the pixel aspect ratio, 0 for none
    int imageWidth = 0, imageHeight = 0;
    bool interlaced = false;
};

// True when the bytes start with a GIF87a or GIF89a signature.
bool looksLikeGif(const uint8_t* start, size_t size);

// Reads `input` from its first byte up to the end of the first image's local table, and gives
// the GIF87a form of those bytes with the sizes they hold; false, with `why`, when the
// signature is no GIF's or the blocks before the image are cut or damaged or there is no image.
bool readGif87aHeader(pictures::Input& input, GifHeader& header, std::string& why);
