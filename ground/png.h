// PNG files of pixels, for the hosts' screenshots, the render command and the tests' pictures.
#pragma once

#include "ground/safe_file.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

// Fills one row of `width` pixels, 0x00RRGGBB, for row y: rows are asked for top to bottom.
using PngRows = std::function<void(int y, uint32_t* row)>;

// Writes an 8-bit RGB PNG row by row, so that a tall picture never needs all its pixels at
// once; false (and the reason in words in `why`) when it cannot. The file appears under its
// name whole or not at all (ground/safe_file.h), placed as `placement` says.
bool writePngRows(const std::string& path, int width, int height, const PngRows& rows,
                  FilePlacement placement, std::string& why);

// The same PNG as bytes in memory, in `png`.
bool encodePngRows(int width, int height, const PngRows& rows, std::string& png, std::string& why);

// The same, leaving the complete, closed file under its hidden name in `file`, to be put in
// place by finishFile or finishFilesTogether; false (the file abandoned) when it cannot.
// `path` is relative to `directory` where one is given (ground/safe_file.h).
bool writePngPending(const std::string& path, int width, int height, const PngRows& rows,
                     FilePlacement placement, PendingFile& file, std::string& why,
                     int directory = AT_FDCWD);

// The same PNG written to an open stream (standard output) and flushed; false with the reason.
bool writePngRowsTo(std::FILE* out, int width, int height, const PngRows& rows, std::string& why);

// Writes width x height pixels (0x00RRGGBB, row by row) as an 8-bit RGB PNG, replacing a file of
// the name; false (and errno's meaning in `why`) when it cannot.
bool writePng(const std::string& path, int width, int height, const uint32_t* pixels,
              std::string& why);
