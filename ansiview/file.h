// Reading a picture file whole: ANSI pictures are small.
#pragma once

#include <string>

// ANSI pictures are small; a file past this is not one, and is not read into memory.
inline constexpr long largestAnsiPicture = 64L << 20;

// Reads a whole file into `bytes`; false with the reason in words when it cannot (a file too
// large for an ANSI picture among them).
bool readWholeFile(const std::string& path, std::string& bytes, std::string& why);

// The same, with - for standard input (read to the same limit, refused when empty).
bool readAnsiPictureBytes(const std::string& path, std::string& bytes, std::string& why);
