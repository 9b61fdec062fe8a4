#include "convert/output.h"

#include "ansi/naming.h"
#include "ground/quote.h"
#include "ground/safe_file.h"
#include "platform/machine/dosfiles.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace convert {
namespace {

bool hostNameInUse(const std::string& name) {
    return !nameInAnyCase(name).empty();
}

// The hidden file being written, for the signal handler; a fixed buffer, since the handler
// may use nothing else.
char partialPath[4096];
volatile std::sig_atomic_t partialPresent = 0;

void removePartialAndDie(int signal) {
    if (partialPresent != 0)
        ::unlink(partialPath);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

mode_t currentUmask() {
    static const mode_t mask = [] {
        mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }();
    return mask;
}

Published failure(const std::string& reason) {
    return {false, {}, reason};
}

// Where hard links are not to be had, the file is created exclusively under its name and
// removed again if it cannot be written in full.
Published publishDirectly(const std::string& name, const std::string& bytes, bool& taken) {
    int fd = createExclusive(name);
    if (fd < 0) {
        taken = errno == EEXIST;
        return failure(quoteName(name) + ": " + std::strerror(errno));
    }
    bool written = writeAll(fd, bytes);
    int writeErrno = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        writeErrno = errno;
    }
    if (!written) {
        ::unlink(name.c_str());
        return failure(quoteName(name) + ": " + std::strerror(writeErrno));
    }
    return {true, name, {}};
}

} // namespace

std::string nameInAnyCase(const std::string& name) {
    return entryInAnyCase(directoryOf(name), baseNameOf(name));
}

void removePartialOutputOnSignals() {
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        std::signal(s, removePartialAndDie);
    // Over the limit on file sizes a write then fails with EFBIG, which is reported and cleaned
    // up like a full disk, instead of the signal ending the process with the hidden file left.
    std::signal(SIGXFSZ, SIG_IGN);
}

Published publishExclusive(const std::string& name, const std::string& bytes, bool& taken) {
    taken = false;
    std::string hidden = directoryOf(name) + "/." + baseNameOf(name) + ".XXXXXX";
    if (hidden.size() >= sizeof partialPath)
        return failure("the name is too long");
    std::strcpy(partialPath, hidden.c_str());
    int fd = ::mkostemp(partialPath, O_CLOEXEC);
    if (fd < 0)
        return failure(quoteName(name) + ": " + std::strerror(errno));
    partialPresent = 1;
    bool written = writeAll(fd, bytes) && ::fchmod(fd, 0666 & ~currentUmask()) == 0;
    int writeErrno = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        writeErrno = errno;
    }
    Published result{true, name, {}};
    if (!written) {
        result = failure(quoteName(name) + ": " + std::strerror(writeErrno));
    } else if (::link(partialPath, name.c_str()) != 0) {
        int linkErrno = errno;
        if (linkErrno == EEXIST) {
            taken = true;
            result = failure(quoteName(name) + ": " + std::strerror(linkErrno));
        } else if (linkErrno == EPERM || linkErrno == EOPNOTSUPP || linkErrno == EXDEV ||
                   linkErrno == EMLINK) {
            result = publishDirectly(name, bytes, taken);
        } else {
            result = failure(quoteName(name) + ": " + std::strerror(linkErrno));
        }
    }
    ::unlink(partialPath);
    partialPresent = 0;
    return result;
}

Published publishBeside(const std::string& stem, const std::string& bytes) {
    for (int16_t n = firstFreeEnding(stem, 0, hostNameInUse); n >= 0;
         n = firstFreeEnding(stem, int16_t(n + 1), hostNameInUse)) {
        bool taken = false;
        Published p = publishExclusive(stem + outputEnding(n), bytes, taken);
        if (!taken)
            return p;
    }
    return failure(allNamesTaken);
}

Published publishGifBeside(const std::string& stem, const std::string& bytes) {
    for (int n = 0; n < 100; ++n) {
        std::string name = stem + (n == 0 ? "" : "-" + std::to_string(n)) + ".GIF";
        if (hostNameInUse(name))
            continue;
        bool taken = false;
        Published p = publishExclusive(name, bytes, taken);
        if (!taken)
            return p;
    }
    return failure("all 100 names for this picture (.GIF, -1.GIF to -99.GIF) are taken");
}

Published publishToStandardOutput(const std::string& bytes) {
    if (!writeAll(STDOUT_FILENO, bytes))
        return failure(std::string("standard output: ") + std::strerror(errno));
    return {true, "-", {}};
}

std::string outputStem(const std::string& picture, const std::string& directory) {
    std::string base = baseNameOf(picture);
    size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot > 0)
        base.resize(dot);
    if (!directory.empty())
        return (directory.back() == '/' ? directory : directory + "/") + base;
    std::string dir = picture.substr(0, picture.size() - baseNameOf(picture).size());
    return dir + base;
}

} // namespace convert
