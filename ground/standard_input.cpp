/*
 * Drains a stream that can be read only once into memory, within a byte limit, and can lay those
 * bytes in an anonymous memory file so that readers taking a path can open them again. readStream
 * does the reading and refusing for standard input and for named streams alike; fileInMemory then
 * turns what it gathered into a name. Failure comes back as false or an empty name, with the
 * reason left in why.
 */
#include "ground/standard_input.h"

#include "ground/quote.h"
#include "ground/safe_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

std::string quotePictureName(const std::string& picture) {
    return picture == standardInputName ? "standard input" : quoteName(picture);
}

bool readStream(int fd, size_t limit, FirstBytesTest test, std::string& bytes, std::string& why) {
    bytes.clear();
    bool tooMuch = false;
    auto keep = [&](std::string_view block) {
        // A block that would pass the limit is dropped whole, so bytes never grows beyond limit.
        tooMuch = bytes.size() + block.size() > limit;
        if (!tooMuch)
            bytes.append(block);
        return !tooMuch;
    };
    // The first bytes alone, so that a stream they refuse costs no more than them.
    int fault = test != nullptr ? readAll(fd, keep, firstBytesTested) : 0;
    // The test is run only on bytes that came: a fault or an empty stream falls through to its own
    // message below.
    if (fault == 0 && !tooMuch && !bytes.empty() && test != nullptr && !test(bytes, why))
        return false;
    if (fault == 0 && !tooMuch)
        fault = readAll(fd, keep);
    if (fault != 0) {
        why = std::strerror(fault);
        return false;
    }
    if (tooMuch) {
        // The shift gives whole binary megabytes: a limit of 67108864 is told as 64.
        why = "more than " + std::to_string(limit >> 20) +
              " MB, the most a picture read from a pipe may hold";
        return false;
    }
    if (bytes.empty()) {
        why = fd == STDIN_FILENO ? "nothing to read: standard input is empty"
                                 : "nothing to read: it is empty";
        return false;
    }
    return true;
}

bool readStandardInput(std::string& bytes, size_t limit, std::string& why) {
    return readStream(STDIN_FILENO, limit, nullptr, bytes, why);
}

std::string standardInputAsFile(size_t limit, std::string& why, FirstBytesTest test) {
    std::string bytes;
    if (!readStream(STDIN_FILENO, limit, test, bytes, why))
        return {};
    return fileInMemory(bytes, why);
}

std::string streamAsFile(const std::string& path, size_t limit, FirstBytesTest test,
                         std::string& why) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return {};
    }
    std::string bytes;
    bool read = readStream(fd, limit, test, bytes, why);
    ::close(fd);
    return read ? fileInMemory(bytes, why) : std::string();
}

bool readOnce(const std::string& path) {
    struct stat file {};
    return ::stat(path.c_str(), &file) == 0 &&
           (S_ISFIFO(file.st_mode) || S_ISCHR(file.st_mode) || S_ISSOCK(file.st_mode));
}

std::string fileInMemory(const std::string& bytes, std::string& why) {
    // Closed on exec, as nothing started from here reads it; children forked for a batch keep
    // it and open it by name.
    int fd = ::memfd_create("standard input", MFD_CLOEXEC);
    if (fd < 0) {
        why = std::string("cannot hold it in memory: ") + std::strerror(errno);
        return {};
    }
    // write may take only part of the bytes, so each turn goes on from done; empty input skips the
    // loop and gives an empty file.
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
    // The descriptor stays open on success, because the name resolves through it. Opening that
    // name starts at offset 0, so no rewind is needed after the writes.
    std::string name = "/proc/self/fd/" + std::to_string(fd);
    if (::access(name.c_str(), R_OK) != 0) {
        why = "cannot be read again by name: /proc is not mounted";
        ::close(fd);
        return {};
    }
    return name;
}
