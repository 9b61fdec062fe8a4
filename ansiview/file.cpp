#include "ansiview/file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
// ANSI pictures are small; a file past this is not one, and is not read into memory.
constexpr long largestPicture = 64L << 20;
} // namespace

bool readWholeFile(const std::string& path, std::string& bytes, std::string& why) {
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) {
        why = std::strerror(errno);
        return false;
    }
    bytes.clear();
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        bytes.append(buffer, got);
        if (long(bytes.size()) > largestPicture) {
            std::fclose(in);
            why = "too large for an ANSI picture";
            return false;
        }
    }
    bool failed = std::ferror(in);
    int error = errno;
    std::fclose(in);
    if (failed) {
        why = std::strerror(error);
        return false;
    }
    return true;
}
