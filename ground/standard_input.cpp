#include "ground/standard_input.h"

#include "ground/quote.h"
#include "ground/safe_file.h"

#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

std::string quotePictureName(const std::string& picture) {
    return picture == standardInputName ? "standard input" : quoteName(picture);
}

bool readStandardInput(std::string& bytes, size_t limit, std::string& why) {
    bytes.clear();
    bool tooMuch = false;
    int fault = readAll(STDIN_FILENO, [&](std::string_view block) {
        tooMuch = bytes.size() + block.size() > limit;
        if (!tooMuch)
            bytes.append(block);
        return !tooMuch;
    });
    if (fault != 0) {
        why = std::strerror(fault);
        return false;
    }
    if (tooMuch) {
        why = "more than " + std::to_string(limit >> 20) +
              " MB, the most a picture read from a pipe may hold";
        return false;
    }
    if (bytes.empty()) {
        why = "nothing to read: standard input is empty";
        return false;
    }
    return true;
}

std::string standardInputAsFile(size_t limit, std::string& why) {
    std::string bytes;
    if (!readStandardInput(bytes, limit, why))
        return {};
    return fileInMemory(bytes, why);
}

std::string fileInMemory(const std::string& bytes, std::string& why) {
    // Closed on exec, as nothing started from here reads it; children forked for a batch keep
    // it and open it by name.
    int fd = ::memfd_create("standard input", MFD_CLOEXEC);
    if (fd < 0) {
        why = std::string("cannot hold it in memory: ") + std::strerror(errno);
        return {};
    }
    for (size_t done = 0; done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            why = std::string("cannot hold it in memory: ") + std::strerror(errno);
            ::close(fd);
            return {};
        }
        done += size_t(n);
    }
    std::string name = "/proc/self/fd/" + std::to_string(fd);
    if (::access(name.c_str(), R_OK) != 0) {
        why = "cannot be read again by name: /proc is not mounted";
        ::close(fd);
        return {};
    }
    return name;
}
