/*
 * Reads a picture from a named file or standard input into one string, under one size limit, and
 * puts a failure into words for the caller.
 */
#include "ansiview/file.h"

#include "ground/standard_input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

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
        // Checked after each block, so an oversized file stops within 64 KB of the limit.
        if (long(bytes.size()) > largestAnsiPicture) {
            std::fclose(in);
            why = "too large for an ANSI picture";
            return false;
        }
    }
    bool failed = std::ferror(in);
    // Saved before fclose, which may set errno itself.
    int error = errno;
    std::fclose(in);
    if (failed) {
        why = std::strerror(error);
        return false;
    }
    return true;
}

bool readAnsiPictureBytes(const std::string& path, std::string& bytes, std::string& why) {
    if (path == standardInputName)
        return readStandardInput(bytes, size_t(largestAnsiPicture), why);
    return readWholeFile(path, bytes, why);
}
