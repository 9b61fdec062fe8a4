#include "hosts/sdl/screenshot.h"

#include "ground/png.h"
#include "platform/machine/render.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <set>
#include <unistd.h>

namespace {

constexpr int lastNumber = 9999;

std::string lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The names in the current directory, in lower case: DOS sees SHOT0001.PNG and shot0001.png
// as one name, so neither may be added beside the other.
std::set<std::string> namesHere() {
    std::set<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(".", ignored))
        names.insert(lower(entry.path().filename().string()));
    return names;
}

} // namespace

Written saveScreenshot(const Machine& m) {
    Written result;
    std::set<std::string> taken = namesHere();
    for (int n = 1; n <= lastNumber; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "SHOT%04d.PNG", n);
        if (taken.count(lower(name)))
            continue;
        // O_EXCL claims the name: a file that appeared since the listing is left alone.
        int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            result.why = std::strerror(errno);
            return result;
        }
        ::close(fd);
        auto image = std::make_unique<DisplayImage>();
        renderDisplay(m, *image, RenderOptions{true, true});
        if (!writePng(name, displayWidth, displayHeight, image->data(), result.why)) {
            ::unlink(name); // the file is the one claimed above: nothing of anyone else's
            return result;
        }
        result.ok = true;
        result.name = name;
        return result;
    }
    result.why = "every name from SHOT0001.PNG to SHOT9999.PNG is taken";
    return result;
}
