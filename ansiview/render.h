// An ANSI picture as a PNG, as a VGA text screen shows it: the PC's own 8 x 8 or 8 x 16 font
// (as the picture's layout or SAUCE record asks), 8 pixels to a cell, the VGA's 16 colours.
#pragma once

#include "ansiview/picture.h"
#include "ground/safe_file.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

struct PictureRenderOptions {
    // Stretch the height by 6/5, as a 4:3 monitor shows the 640 x 400 text screen.
    bool aspect = false;
    // Write over a file of the output's name; without it an existing file is left alone and
    // the render fails.
    bool replace = false;
};

// The most pixels a PNG is written with (about 3,000 lines of 80 columns in the 8 x 16 font,
// more than the longest art): a larger one is refused, as whoever opens it would need
// hundreds of megabytes.
inline constexpr long long largestPng = 1LL << 25;

// The size of the PNG: 8 pixels a column, lineHeight a line, at least one line.
int renderWidth(const AnsiPicture& picture);
int renderHeight(const AnsiPicture& picture, bool aspect);

// Pixel row y (before any stretch) of the picture, 0x00RRGGBB, renderWidth pixels.
void drawPictureRow(const AnsiPicture& picture, int y, uint32_t* out);

// Reads the bytes of an .ANS file by ANSI.SYS's rules and writes its PNG to outputPath;
// false, with the reason in words in `why`, when the PNG cannot be written or would have more
// than largestPng pixels.
bool renderAnsiToPng(std::string_view ansiBytes, const PictureRenderOptions& options,
                     const std::string& outputPath, std::string& why);
// The same PNG as bytes in memory, in `png` (`replace` has no meaning here).
bool renderAnsiToPngBytes(std::string_view ansiBytes, const PictureRenderOptions& options,
                          std::string& png, std::string& why);
bool renderPictureToPng(const AnsiPicture& picture, const PictureRenderOptions& options,
                        const std::string& outputPath, std::string& why);
// The same PNG written to an open stream, such as standard output.
bool renderPictureTo(const AnsiPicture& picture, const PictureRenderOptions& options,
                     std::FILE* out, std::string& why);
// The same, leaving the complete PNG under its hidden name in `file` for the caller to put in
// place (finishFile, finishFilesTogether: ground/safe_file.h); outputPath relative to
// `directory` where one is given.
bool renderAnsiToPendingPng(std::string_view ansiBytes, const PictureRenderOptions& options,
                            const std::string& outputPath, PendingFile& file, std::string& why,
                            int directory = AT_FDCWD);
