// A picture given as - : the bytes of standard input, read whole up to a limit, for the commands
// that read a picture from a pipe (curl ... | tesseragrapher convert -o - -).
#pragma once

#include <cstddef>
#include <string>

// The name a picture of standard input goes by on the command line.
inline constexpr const char* standardInputName = "-";

// The name of a picture for messages: quoted as quoteName quotes it, "standard input" for -.
std::string quotePictureName(const std::string& picture);

// Reads all of standard input into `bytes`; false with the reason in words when it cannot be
// read, holds nothing, or holds more than `limit` bytes (nothing more is read then).
bool readStandardInput(std::string& bytes, size_t limit, std::string& why);

// Standard input read whole into an anonymous file in memory that can be opened by name as
// often as wanted, for readers that take a path: the name is /proc/self/fd/N, good in this
// process and its children. Empty, with the reason in `why`, when standard input cannot be
// read (see readStandardInput) or no such file can be made.
std::string standardInputAsFile(size_t limit, std::string& why);

// The same for bytes read from elsewhere (a pipe named on the command line, which can be read
// once only).
std::string fileInMemory(const std::string& bytes, std::string& why);
