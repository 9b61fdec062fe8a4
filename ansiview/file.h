// Reading a picture file whole: ANSI pictures are small.
#pragma once

#include <string>

// Reads a whole file into `bytes`; false with the reason in words when it cannot (a file too
// large for an ANSI picture among them).
bool readWholeFile(const std::string& path, std::string& bytes, std::string& why);
