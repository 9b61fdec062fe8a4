/*
 * Finds a name in a host directory whatever the case of its ASCII letters, by path or by open
 * descriptor. Both lookups first ask the file system for the exact spelling and list the directory
 * only when that fails. The listing goes to one shared helper, which closes it on its way out.
 */
#include "ground/names.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

} // namespace

std::string joinPath(const std::string& directory, std::string_view name) {
    if (directory.empty())
        return std::string(name);
    if (directory.back() == '/')
        return directory + std::string(name);
    return directory + "/" + std::string(name);
}

bool sameNameInAnyCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return upper(x) == upper(y); });
}

namespace {

// The first entry of an open listing whose name is `name` in any case; the listing is closed.
std::string entryOfListing(DIR* listing, std::string_view name) {
    std::string found;
    // Where several entries differ only in case, the first one the directory yields wins, in no
    // sorted order.
    while (dirent* e = ::readdir(listing)) {
        if (sameNameInAnyCase(e->d_name, name)) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(listing);
    return found;
}

} // namespace

std::string entryInAnyCase(const std::string& directory, std::string_view name) {
    std::string exact = joinPath(directory, name);
    if (::access(exact.c_str(), F_OK) == 0)
        return std::string(name);
    DIR* d = ::opendir(directory.c_str());
    if (!d)
        return {};
    return entryOfListing(d, name);
}

std::string entryInAnyCaseAt(int directory, std::string_view name) {
    struct stat exact;
    std::string named(name);
    if (::fstatat(directory, named.c_str(), &exact, AT_SYMLINK_NOFOLLOW) == 0)
        return named;
    // closedir will close the descriptor under the listing, so a new one is opened through ".";
    // the caller's stays open with its read position untouched.
    int listing = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* d = listing < 0 ? nullptr : ::fdopendir(listing);
    if (!d) {
        // fdopendir takes the descriptor over only when it succeeds.
        if (listing >= 0)
            ::close(listing);
        return {};
    }
    return entryOfListing(d, name);
}
