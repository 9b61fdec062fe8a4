#include "convert/output.h"

#include "ansi/naming.h"
#include "ground/names.h"
#include "ground/quote.h"
#include "ground/safe_file.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool hostNameInUse(const std::string& name) {
    return !nameInAnyCase(name).empty();
}

Written failure(const std::string& why) {
    return {false, {}, why};
}

// With holdingAfterPublishing, the ending signals stay held from the moment a file takes its
// name until releaseSignalsAfterPublishing.
bool holdingAfterPublishing = false;
bool heldOver = false;
sigset_t beforeHeldOver;

void holdForPublishing(sigset_t& before) {
    sigset_t ending;
    sigemptyset(&ending);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        sigaddset(&ending, s);
    ::sigprocmask(SIG_BLOCK, &ending, &before);
}

void endPublishing(const sigset_t& before, bool published) {
    if (published && holdingAfterPublishing && !heldOver) {
        beforeHeldOver = before;
        heldOver = true;
        return;
    }
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

} // namespace

std::string nameInAnyCase(const std::string& name) {
    return entryInAnyCase(directoryOf(name), baseNameOf(name));
}

namespace {

Written publishPlaced(const std::string& name, const std::string& bytes, FilePlacement placement,
                      bool& taken) {
    taken = false;
    PendingFile file;
    int error = 0;
    int fd = beginFile(name, placement, file, error);
    if (fd < 0)
        return failure(quoteName(name) + ": " + fileErrorText(error));
    error = writeAll(fd, bytes) ? 0 : errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        abandonFile(file);
        return failure(quoteName(name) + ": " + fileErrorText(error));
    }
    sigset_t before;
    holdForPublishing(before);
    error = finishFile(file);
    endPublishing(before, error == 0);
    if (error == 0)
        return {true, name, {}};
    taken = error == EEXIST;
    return failure(quoteName(name) + ": " + fileErrorText(error));
}

} // namespace

Written publishExclusive(const std::string& name, const std::string& bytes, bool& taken) {
    return publishPlaced(name, bytes, FilePlacement::newName, taken);
}

Written publishReplacing(const std::string& name, const std::string& bytes) {
    bool taken = false;
    return publishPlaced(name, bytes, FilePlacement::replace, taken);
}

void holdSignalsAfterPublishing() {
    holdingAfterPublishing = true;
}

void releaseSignalsAfterPublishing() {
    if (heldOver) {
        heldOver = false;
        ::sigprocmask(SIG_SETMASK, &beforeHeldOver, nullptr);
    }
}

Written publishBeside(const std::string& stem, const std::string& bytes) {
    for (int16_t n = firstFreeEnding(stem, 0, hostNameInUse); n >= 0;
         n = firstFreeEnding(stem, int16_t(n + 1), hostNameInUse)) {
        bool taken = false;
        Written p = publishExclusive(stem + outputEnding(n), bytes, taken);
        if (!taken)
            return p;
    }
    return failure(allNamesTaken);
}

Written publishGifBeside(const std::string& stem, const std::string& bytes) {
    for (int n = 0; n < 100; ++n) {
        std::string name = stem + (n == 0 ? "" : "-" + std::to_string(n)) + ".GIF";
        if (hostNameInUse(name))
            continue;
        bool taken = false;
        Written p = publishExclusive(name, bytes, taken);
        if (!taken)
            return p;
    }
    return failure("all 100 names for this picture (.GIF, -1.GIF to -99.GIF) are taken");
}

Written publishToStandardOutput(const std::string& bytes) {
    if (!writeAll(STDOUT_FILENO, bytes))
        return failure(std::string("standard output: ") + std::strerror(errno));
    return {true, "-", {}};
}

std::string nameFamily(const std::string& stem, bool gif) {
    std::string base = baseNameOf(stem);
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

bool makeDirectories(const std::string& path, std::string& why) {
    // Each parent in turn from the top, as a part that exists may be a link to a directory.
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        std::string part = path.substr(0, end);
        if (!part.empty() && part.back() != '/' && ::mkdir(part.c_str(), 0777) != 0 &&
            errno != EEXIST) {
            why = quoteName(part) + ": " + std::strerror(errno);
            return false;
        }
        if (end == std::string::npos)
            break;
    }
    struct stat made;
    if (::stat(path.c_str(), &made) != 0) {
        why = quoteName(path) + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(made.st_mode)) {
        why = quoteName(path) + ": " + std::strerror(ENOTDIR);
        return false;
    }
    return true;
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
