// A picture given as - : the bytes of standard input, read whole up to a limit, for the commands
// that read a picture from a pipe (curl ... | tesseragrapher convert -o - -).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The name a picture of standard input goes by on the command line.
inline constexpr const char* standardInputName = "-";

// The name of a picture for messages: quoted as quoteName quotes it, "standard input" for -.
std::string quotePictureName(const std::string& picture);

// Says from the first bytes of a stream (firstBytesTested of them, or all there are when it
// holds fewer) whether it is worth reading on; false with the reason in words when it is not.
using FirstBytesTest = bool (*)(std::string_view first, std::string& why);
inline constexpr size_t firstBytesTested = 32;

// Reads all of fd into `bytes`, a stream that can be read once only; false with the reason in
// words when it cannot be read, holds nothing, fails `test` (when there is one: nothing past
// its first bytes is read then) or holds more than `limit` bytes (nothing more is read then).
bool readStream(int fd, size_t limit, FirstBytesTest test, std::string& bytes, std::string& why);

// Reads all of standard input into `bytes`, as readStream does.
bool readStandardInput(std::string& bytes, size_t limit, std::string& why);

// Standard input read whole into an anonymous file in memory that can be opened by name as
// often as wanted, for readers that take a path: the name is /proc/self/fd/N, good in this
// process and its children. Empty, with the reason in `why`, when standard input cannot be
// read (see readStream) or no such file can be made.
std::string standardInputAsFile(size_t limit, std::string& why, FirstBytesTest test = nullptr);

// The same for a file named on the command line that can be read once only (a pipe, a
// device): opened once and read whole.
std::string streamAsFile(const std::string& path, size_t limit, FirstBytesTest test,
                         std::string& why);

// Whether `path` names something that can be read once only, which a reader that opens it
// again, or looks at its first bytes before reading it, would find changed: a pipe, a
// character device or a socket.
bool readOnce(const std::string& path);

// The same for bytes read from elsewhere.
std::string fileInMemory(const std::string& bytes, std::string& why);
