#include "convert/output.h"

#include "ansi/encoder.h"
#include "ansi/naming.h"
#include "platform/machine/dosfiles.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace convert {
namespace {

std::string* encoded = nullptr;
AnsiOutput encodingObserver = nullptr;

FileReport addToEncoded(std::string_view text, bool lineEnd) {
    encoded->append(text);
    if (lineEnd)
        encoded->append("\r\n");
    return encodingObserver != nullptr ? encodingObserver(text, lineEnd) : FileReport{};
}

std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool hostNameInUse(const std::string& name) {
    return !entryInAnyCase(directoryOf(name), baseName(name)).empty();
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

// The signals that end the process removing the hidden file, held off while the file is
// created and the handler told of it, so that no signal falls between the two.
class SignalsHeld {
  public:
    SignalsHeld() {
        sigset_t ending;
        sigemptyset(&ending);
        for (int s : endingSignals)
            sigaddset(&ending, s);
        ::pthread_sigmask(SIG_BLOCK, &ending, &before);
    }
    ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &before, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    sigset_t before;
};

// The hidden file's name does not grow with the output's, so that an output whose name is
// near the file system's limit of 255 bytes can still be written beside it.
constexpr char hiddenName[] = ".tesseragrapher-XXXXXX";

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

// With holdingAfterPublishing, the ending signals stay held from the moment a file takes its
// name until releaseSignalsAfterPublishing, so that a worker tells of every file it put in
// place before a signal ends it.
bool holdingAfterPublishing = false;
bool heldOver = false;
sigset_t beforeHeldOver;

void holdForPublishing(sigset_t& before) {
    sigset_t ending;
    sigemptyset(&ending);
    for (int s : endingSignals)
        sigaddset(&ending, s);
    ::pthread_sigmask(SIG_BLOCK, &ending, &before);
}

void endPublishing(const sigset_t& before, bool published) {
    if (published && holdingAfterPublishing && !heldOver) {
        beforeHeldOver = before;
        heldOver = true;
        return;
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

// Where hard links are not to be had, the file is created exclusively under its name, and
// removed again if it cannot be written in full or a signal ends the process first.
Published publishDirectly(const std::string& name, const std::string& bytes, bool& taken) {
    if (name.size() >= sizeof partialPath)
        return failure(name + ": " + std::strerror(ENAMETOOLONG));
    int fd = -1;
    {
        SignalsHeld held;
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            std::strcpy(partialPath, name.c_str());
            partialPresent = 1;
        }
    }
    if (fd < 0) {
        taken = errno == EEXIST;
        return failure(name + ": " + std::strerror(errno));
    }
    bool written = writeAll(fd, bytes);
    int writeErrno = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        writeErrno = errno;
    }
    sigset_t before;
    holdForPublishing(before);
    if (!written)
        ::unlink(name.c_str());
    partialPresent = 0;
    endPublishing(before, written);
    if (!written)
        return failure(name + ": " + std::strerror(writeErrno));
    return {true, name, {}};
}

} // namespace

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

FileReport encodeView(std::string& bytes, AnsiOutput observer) {
    bytes.clear();
    bytes.reserve(48 * 1024);
    encoded = &bytes;
    encodingObserver = observer;
    FileReport report = writeAnsiCells(addToEncoded);
    encoded = nullptr;
    encodingObserver = nullptr;
    return report;
}

void removePartialOutput() {
    if (partialPresent != 0)
        ::unlink(partialPath);
    partialPresent = 0;
}

bool ignoredFromTheStart(int signal) {
    struct sigaction now {};
    return ::sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

void removePartialOutputOnSignals() {
    for (int s : endingSignals)
        if (!ignoredFromTheStart(s))
            std::signal(s, removePartialAndDie);
    // Over the limit on file sizes a write then fails with EFBIG, which is reported and cleaned
    // up like a full disk, instead of the signal ending the process with the hidden file left.
    std::signal(SIGXFSZ, SIG_IGN);
}

Published publishExclusive(const std::string& name, const std::string& bytes, bool& taken) {
    taken = false;
    std::string hidden = directoryOf(name) + "/" + hiddenName;
    if (hidden.size() >= sizeof partialPath)
        return failure(name + ": " + std::strerror(ENAMETOOLONG));
    int fd = -1;
    {
        SignalsHeld held;
        std::strcpy(partialPath, hidden.c_str());
        fd = ::mkostemp(partialPath, O_CLOEXEC);
        partialPresent = fd >= 0 ? 1 : 0;
    }
    if (fd < 0)
        return failure(name + ": " + std::strerror(errno));
    bool written = writeAll(fd, bytes) && ::fchmod(fd, 0666 & ~currentUmask()) == 0;
    int writeErrno = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        writeErrno = errno;
    }
    if (!written) {
        SignalsHeld held;
        ::unlink(partialPath);
        partialPresent = 0;
        return failure(name + ": " + std::strerror(writeErrno));
    }
    sigset_t before;
    holdForPublishing(before);
    bool linked = ::link(partialPath, name.c_str()) == 0;
    int linkErrno = errno;
    ::unlink(partialPath);
    partialPresent = 0;
    endPublishing(before, linked);
    if (linked)
        return {true, name, {}};
    if (linkErrno == EPERM || linkErrno == EOPNOTSUPP || linkErrno == EXDEV || linkErrno == EMLINK)
        return publishDirectly(name, bytes, taken);
    taken = linkErrno == EEXIST;
    return failure(name + ": " + std::strerror(linkErrno));
}

void holdSignalsAfterPublishing() {
    holdingAfterPublishing = true;
}

void releaseSignalsAfterPublishing() {
    if (heldOver) {
        heldOver = false;
        ::pthread_sigmask(SIG_SETMASK, &beforeHeldOver, nullptr);
    }
}

Published publishBeside(const std::string& stem, const std::string& bytes) {
    for (int16_t n = firstFreeEnding(stem, 0, hostNameInUse); n >= 0;
         n = firstFreeEnding(stem, int16_t(n + 1), hostNameInUse)) {
        bool taken = false;
        Published p = publishExclusive(stem + outputEnding(n), bytes, taken);
        if (!taken)
            return p;
    }
    return failure("all 101 names for this picture (.ANS, .AN0 to .A99) are taken");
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

std::string nameFamily(const std::string& stem, bool gif) {
    std::string base = baseName(stem);
    if (gif) {
        // stem-12.GIF is among the names of stem, and the first name of the stem "stem-12".
        size_t dash = base.rfind('-');
        if (dash != std::string::npos && dash + 1 < base.size() && base.size() - dash <= 3 &&
            base.find_first_not_of("0123456789", dash + 1) == std::string::npos &&
            base[dash + 1] != '0')
            base.resize(dash);
    }
    for (char& c : base)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    struct stat dir;
    std::string where = directoryOf(stem);
    if (::stat(where.c_str(), &dir) == 0)
        where = std::to_string(dir.st_dev) + ":" + std::to_string(dir.st_ino);
    return where + "/" + base;
}

bool makeDirectories(const std::string& path, std::string& reason) {
    // Each parent in turn from the top, as a part that exists may be a link to a directory.
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        std::string part = path.substr(0, end);
        if (!part.empty() && part.back() != '/' && ::mkdir(part.c_str(), 0777) != 0 &&
            errno != EEXIST) {
            reason = part + ": " + std::strerror(errno);
            return false;
        }
        if (end == std::string::npos)
            break;
    }
    struct stat made;
    if (::stat(path.c_str(), &made) != 0) {
        reason = path + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(made.st_mode)) {
        reason = path + ": " + std::strerror(ENOTDIR);
        return false;
    }
    return true;
}

std::string outputStem(const std::string& picture, const std::string& directory) {
    std::string base = baseName(picture);
    size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot > 0)
        base.resize(dot);
    if (!directory.empty())
        return (directory.back() == '/' ? directory : directory + "/") + base;
    std::string dir = picture.substr(0, picture.size() - baseName(picture).size());
    return dir + base;
}

} // namespace convert
