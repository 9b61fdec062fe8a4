// The header of a GIF as a GIF87a file of the same picture holds it: the screen descriptor and
// global table, then straight away the first image's descriptor and local table. Extension
// blocks before the first image (graphic control, comments, application and plain text
// blocks) are left out; they change nothing the program shows.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// True when the file starts with a GIF signature.
bool looksLikeGif(const uint8_t* start, size_t size);

// Reads from the start of `file` up to the end of the first image's local table, and gives
// the GIF87a form of those bytes; false, with `reason`, when the blocks before the image are
// cut or damaged or there is no image.
bool readGif87aHeader(std::FILE* file, std::vector<uint8_t>& header, std::string& why);
