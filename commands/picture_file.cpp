#include "commands/picture_file.h"

#include "ansiview/file.h"
#include "convert/view_options.h"
#include "ground/safe_file.h"
#include "ground/standard_input.h"
#include "library/tesseragrapher.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file that a reader knows by its first bytes is a picture to convert; anything else is
// taken for ANSI text, which has no signature.
bool isPictureFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false; // readWholeFile says why
    uint8_t start[sniffBytes];
    size_t got = std::fread(start, 1, sizeof start, file);
    std::fclose(file);
    PictureKind kind = pictureKindOf(start, got);
    // The readers know a GIF by its first three letters, which a line of text may begin with.
    return kind.format == pictures::Format::gif ? kind.programGif
                                                : kind.format != pictures::Format::unknown;
}

// The ANSI picture the library's face makes of a picture, as convert makes it.
bool convertPicture(const std::string& path, const View& view, const Placement& placement,
                    AnsiPicture& picture, std::string& why) {
    FaceContext context = faceContextFor(view, placement, why);
    if (context == nullptr)
        return false;
    tg_context* ctx = context.get();
    if (tg_convert_file(ctx, path.c_str()) != TG_OK) {
        why = tg_error(ctx);
        return false;
    }
    size_t size = 0;
    const unsigned char* ans = tg_ans(ctx, &size);
    picture = readAnsiPicture(std::string_view(reinterpret_cast<const char*>(ans), size));
    return true;
}

// An ANSI picture file read a block at a time, so that what is held follows the picture's
// cells and not the file's bytes: its SAUCE record first, from its end.
bool readAnsiFile(const std::string& path, AnsiPicture& picture, std::string& why) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat file {};
    if (fd < 0 || ::fstat(fd, &file) != 0 || S_ISDIR(file.st_mode)) {
        why = std::strerror(fd < 0 ? errno : S_ISDIR(file.st_mode) ? EISDIR : errno);
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    if (file.st_size > largestAnsiPicture) {
        ::close(fd);
        why = "too large for an ANSI picture";
        return false;
    }
    size_t size = size_t(file.st_size), tailSize = std::min(size, sauceTailSize);
    std::string tail(tailSize, '\0');
    bool read = ::pread(fd, tail.data(), tailSize, off_t(size - tailSize)) == ssize_t(tailSize);
    Sauce sauce = readSauce(tail);
    sauce.pictureEnd += size - tailSize;
    AnsiPictureReading reading(sauce);
    int error =
        read ? readAll(fd, [&reading](std::string_view block) { return reading.feed(block); })
             : errno;
    ::close(fd);
    if (!read || error != 0) {
        why = std::strerror(error);
        return false;
    }
    picture = reading.finish();
    return true;
}

// A file that can be read once only (a pipe, a device) is read whole, up to the limit of an
// ANSI picture, and held in memory under a name of its own (empty when it could not be).
std::string heldWhole(const std::string& path, std::string& why) {
    struct stat file {};
    if (::stat(path.c_str(), &file) != 0 || S_ISREG(file.st_mode) || S_ISDIR(file.st_mode))
        return path;
    std::string bytes;
    return readWholeFile(path, bytes, why) ? fileInMemory(bytes, why) : std::string();
}

} // namespace

bool readPicture(const std::string& named, const View& view, const Placement& placement,
                 AnsiPicture& picture, std::string& why) {
    std::string path = heldWhole(named, why);
    if (path.empty())
        return false;
    if (!isPictureFile(path))
        return readAnsiFile(path, picture, why);
    return convertPicture(path, view, placement, picture, why);
}
