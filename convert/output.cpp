/*
 * Writes finished bytes under an output name by way of a pending file that takes its name last.
 * publishBeside and publishGifBeside look for a free name and try it through publishExclusive,
 * moving to the next when it was taken in the meantime. publishExclusive and publishReplacing both
 * end in publishPlaced, which does the writing. writeOutputsInto has to run before the names it is
 * to affect, since placeOf matches each name against the folder stored there. The saved signal
 * mask is shared between publishPlaced and releaseSignalsAfterPublishing.
 */
#include "convert/output.h"

#include "ansi/naming.h"
#include "ansiview/render.h"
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

// The folder of -d as its names are shown (with its slash), and that folder open.
std::string shownFolder;
int folderAt = AT_FDCWD;

// Where a name is written: the open folder of -d and the name inside it, or the name as it is.
struct Place {
    int at;
    std::string name;
};

// Only a direct entry of the folder goes through the descriptor: with shownFolder "out/",
// "out/cat.ANS" becomes "cat.ANS" in folderAt, while "out/sub/cat.ANS" has a further slash and
// stays a path from the working directory.
Place placeOf(const std::string& name) {
    if (!shownFolder.empty() && name.rfind(shownFolder, 0) == 0 &&
        name.find('/', shownFolder.size()) == std::string::npos)
        return {folderAt, name.substr(shownFolder.size())};
    return {AT_FDCWD, name};
}

bool hostNameInUse(const std::string& name) {
    return !nameInAnyCase(name).empty();
}

// A name taken for a picture and its rendering: either of theirs in use.
bool pairNameInUse(const std::string& name) {
    return hostNameInUse(name) || hostNameInUse(name + ".png");
}

Written failure(const std::string& why) {
    return {false, {}, why};
}

// With holdingAfterPublishing, the ending signals stay held from the moment a file takes its
// name until releaseSignalsAfterPublishing.
bool holdingAfterPublishing = false;
// beforeHeldOver holds a mask worth restoring only while this is true.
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
    // Only the first file published saves its mask. A later one finds the ending signals already
    // blocked in `before`; saving that would make the release restore a blocked mask. Its own
    // restore below changes nothing, and a failed publication restores at once.
    if (published && holdingAfterPublishing && !heldOver) {
        beforeHeldOver = before;
        heldOver = true;
        return;
    }
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

} // namespace

std::string nameInAnyCase(const std::string& name) {
    Place place = placeOf(name);
    if (place.at != AT_FDCWD)
        return entryInAnyCaseAt(place.at, place.name);
    return entryInAnyCase(directoryOf(name), baseNameOf(name));
}

bool writeOutputsInto(const std::string& folder, std::string& why) {
    int at = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (at < 0) {
        why = quoteName(folder) + ": " + std::strerror(errno);
        return false;
    }
    folderAt = at;
    shownFolder = folder.back() == '/' ? folder : folder + "/";
    return true;
}

namespace {

Written publishPlaced(const std::string& name, const std::string& bytes, FilePlacement placement,
                      bool& taken, bool rendering) {
    taken = false;
    Place place = placeOf(name);
    PendingFile file;
    int error = 0;
    int fd = beginFile(place.name, placement, file, error, place.at);
    if (fd < 0)
        return failure(quoteName(name) + ": " + fileErrorText(error));
    // The errno of the write is kept before close can overwrite it; close's own error counts only
    // when the write succeeded, as some file systems report a failed write only there.
    error = writeAll(fd, bytes) ? 0 : errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        abandonFile(file);
        return failure(quoteName(name) + ": " + fileErrorText(error));
    }
    // Both files are complete before either takes its name: a full disk leaves neither.
    PendingFile png;
    std::string pngName = name + ".png", why;
    PictureRenderOptions render;
    render.replace = placement == FilePlacement::replace;
    if (rendering &&
        !renderAnsiToPendingPng(bytes, render, place.name + ".png", png, why, place.at)) {
        abandonFile(file);
        return failure(quoteName(pngName) + ": " + why);
    }
    // The mask goes up before the names are taken, so an ending signal cannot stop the process
    // between the picture's name and its rendering's.
    sigset_t before;
    holdForPublishing(before);
    bool secondFailed = false;
    error = rendering ? finishFilesTogether(file, png, secondFailed) : finishFile(file);
    endPublishing(before, error == 0);
    if (error == 0)
        return {true, name, {}};
    // Only EEXIST sends the callers that search for a name on to the next one; after another
    // error, such as a full disk, they give up with that reason.
    taken = error == EEXIST;
    return failure(quoteName(secondFailed ? pngName : name) + ": " + fileErrorText(error));
}

} // namespace

Written publishExclusive(const std::string& name, const std::string& bytes, bool& taken,
                         bool rendering) {
    return publishPlaced(name, bytes, FilePlacement::newName, taken, rendering);
}

Written publishReplacing(const std::string& name, const std::string& bytes, bool rendering) {
    bool taken = false;
    return publishPlaced(name, bytes, FilePlacement::replace, taken, rendering);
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

Written publishBeside(const std::string& stem, const std::string& bytes, bool rendering) {
    NameInUse inUse = rendering ? pairNameInUse : hostNameInUse;
    // An ending that looked free may be taken by another process before the file gets its name, so
    // the search resumes at n + 1 instead of trusting its first answer. A negative n means no
    // ending is left.
    for (int16_t n = firstFreeEnding(stem, 0, inUse); n >= 0;
         n = firstFreeEnding(stem, int16_t(n + 1), inUse)) {
        bool taken = false;
        Written p = publishExclusive(stem + outputEnding(n), bytes, taken, rendering);
        if (!taken)
            return p;
    }
    return failure(allNamesTaken);
}

Written publishGifBeside(const std::string& stem, const std::string& bytes) {
    // Declared outside the loop because the messages below need it: leaving at n = 10 means ten
    // names fit, .GIF and -1.GIF to -9.GIF, and all were taken.
    int n = 0;
    for (std::string why; n < 100; ++n) {
        std::string name = stem + (n == 0 ? "" : "-" + std::to_string(n)) + ".GIF";
        // The names grow longer: past one too long for the file system, none fits.
        if (!nameFits(name, why))
            break;
        if (hostNameInUse(name))
            continue;
        bool taken = false;
        Written p = publishExclusive(name, bytes, taken);
        if (!taken)
            return p;
    }
    if (n == 1)
        return failure("the only name for this picture that fits here (.GIF) is taken");
    if (n < 100)
        return failure("the " + std::to_string(n) +
                       " names for this picture that fit here (.GIF, -1.GIF to -" +
                       std::to_string(n - 1) + ".GIF) are taken");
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
        // The ending is a dash with one or two digits, the first not 0: "cat-12" is cut to "cat",
        // while "cat-100", "cat-05" and "cat-" stay whole.
        if (dash != std::string::npos && dash + 1 < base.size() && base.size() - dash <= 3 &&
            base.find_first_not_of("0123456789", dash + 1) == std::string::npos &&
            base[dash + 1] != '0')
            base.resize(dash);
    }
    for (char& c : base)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    // Device and inode give "out" and "./out" the same key. If the directory cannot be examined,
    // its path as written serves instead.
    struct stat dir;
    std::string where = directoryOf(stem);
    if (::stat(where.c_str(), &dir) == 0)
        where = std::to_string(dir.st_dev) + ":" + std::to_string(dir.st_ino);
    return where + "/" + base;
}

bool makeDirectories(const std::string& path, std::string& why) {
    // Each parent in turn from the top, as a part that exists may be a link to a directory.
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        // For "a/b/c" the parts are "a", "a/b" and "a/b/c". Starting the search at 1 passes over a
        // leading slash, and a part that ends in a slash, from "a//b" or a trailing one, is
        // skipped because the part before it was already made.
        std::string part = path.substr(0, end);
        if (!part.empty() && part.back() != '/' && ::mkdir(part.c_str(), 0777) != 0 &&
            errno != EEXIST) {
            why = quoteName(part) + ": " + std::strerror(errno);
            return false;
        }
        if (end == std::string::npos)
            break;
    }
    // EEXIST was accepted above for a plain file too, so the finished path is checked here; stat
    // follows links, so a link to a directory passes.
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
    // Only the last extension goes, and a dot in first place is part of the name: "a.b.png" gives
    // "a.b", and ".png" stays ".png".
    size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot > 0)
        base.resize(dot);
    if (!directory.empty())
        return (directory.back() == '/' ? directory : directory + "/") + base;
    std::string dir = picture.substr(0, picture.size() - baseNameOf(picture).size());
    return dir + base;
}
