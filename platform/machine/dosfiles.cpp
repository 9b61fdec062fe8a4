/*
 * Maps DOS names onto host directory entries and builds searches and buffered file channels on
 * that mapping. findFirst, open and create all go through resolveDosPath, so one set of name rules
 * holds for them. Reads use a block per channel and explicit offsets, while output gathers in
 * pending until flush passes it to the system. An output failure stays in the channel until close
 * reports it, and discard can still remove the file afterwards.
 */
#include "platform/machine/dosfiles.h"
#include "ground/names.h"
#include "ground/safe_file.h"

#include "platform/failure.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

// Characters that DOS does not allow in a name.
bool isForbidden(char c) {
    return static_cast<unsigned char>(c) < 32 || std::strchr("\"<>|+=;,[]:", c) != nullptr;
}

bool acceptableComponent(std::string_view part, bool allowWildcards) {
    // Tested before the dot count, which would refuse ".." for its two dots.
    if (part == "." || part == "..")
        return true;
    if (std::count(part.begin(), part.end(), '.') > 1)
        return false;
    for (char c : part) {
        if (isForbidden(c))
            return false;
        if ((c == '*' || c == '?') && !allowWildcards)
            return false;
    }
    return true;
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isPlainFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string describeErrno(int error) {
    switch (error) {
    case ENOSPC:
        return "the disk is full";
    case EFBIG:
        return "the file is over the size limit";
    case EDQUOT:
        return "the disk quota is used up";
    case EROFS:
        return "the disk is read-only";
    case EACCES:
    case EPERM:
        return "the directory may not be written to";
    case ENOENT:
    case ENOTDIR:
        return "the directory does not exist";
    case ENAMETOOLONG:
        return "the name is too long";
    default:
        return std::strerror(error);
    }
}

bool fieldMatches(std::string_view pattern, std::string_view field) {
    size_t j = 0;
    for (char p : pattern) {
        // The rest of the pattern is ignored, so "A*B" matches AXC just as "A*" does.
        if (p == '*')
            return true;
        if (p == '?') {
            if (j < field.size())
                ++j;
            continue;
        }
        if (j >= field.size() || upper(p) != upper(field[j]))
            return false;
        ++j;
    }
    return j == field.size();
}

void splitAtLastDot(std::string_view s, std::string_view& name, std::string_view& ext) {
    size_t dot = s.rfind('.');
    // A name without a dot has an empty extension, so "*.*" matches README, while "*" does not
    // match README.TXT.
    if (dot == std::string_view::npos) {
        name = s, ext = {};
    } else {
        name = s.substr(0, dot), ext = s.substr(dot + 1);
    }
}

// A write past the limit on file sizes (ulimit -f) would kill the process with SIGXFSZ and
// leave the file cut short. Ignored, the write fails with EFBIG like any other failed write,
// and the file is discarded with the rest of the failed save.
void failWritesPastTheSizeLimit() {
    static bool ignored = false;
    if (!ignored) {
        ::signal(SIGXFSZ, SIG_IGN);
        ignored = true;
    }
}

} // namespace

bool dosNameMatches(std::string_view pattern, std::string_view name) {
    std::string_view pn, pe, nn, ne;
    splitAtLastDot(pattern, pn, pe);
    splitAtLastDot(name, nn, ne);
    return fieldMatches(pn, nn) && fieldMatches(pe, ne);
}

ResolvedPath resolveDosPath(std::string_view dosName, bool allowWildcards) {
    ResolvedPath result;
    std::string_view rest = dosName;
    std::string dir = ".";
    // The prefix goes before the parts are checked, since they may not hold a colon. "C:A.TXT"
    // stays relative to the current directory; "C:\A.TXT" starts at the host's root.
    if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
        if (upper(rest[0]) != 'C')
            return result; // no such drive
        rest.remove_prefix(2);
    }
    if (!rest.empty() && isSeparator(rest[0]))
        dir = "/";

    std::vector<std::string_view> parts;
    size_t start = 0;
    // Runs one step past the end to store the last part. Empty parts are dropped, so "DATA\\A.TXT"
    // gives DATA and A.TXT, and a bare "C:\" gives none and fails.
    for (size_t i = 0; i <= rest.size(); ++i) {
        if (i == rest.size() || isSeparator(rest[i])) {
            if (i > start)
                parts.push_back(rest.substr(start, i - start));
            start = i + 1;
        }
    }
    if (parts.empty())
        return result;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!acceptableComponent(parts[i], allowWildcards && i + 1 == parts.size()))
            return result;
    }
    // Each directory part is replaced by its real spelling, so the next lookup happens in a
    // directory that exists: DATA leads into Data if the host has that.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        std::string_view part = parts[i];
        std::string entry =
            (part == "." || part == "..") ? std::string(part) : entryInAnyCase(dir, part);
        if (entry.empty())
            return result;
        dir = joinPath(dir, entry);
        if (!isDirectory(dir))
            return result;
    }
    result.ok = true;
    result.directory = dir;
    result.finalComponent = std::string(parts.back());
    // A missing entry is no error here: create needs the empty finalEntry to know the name is
    // free, and open leaves the missing file to the system call.
    if (!allowWildcards)
        result.finalEntry = entryInAnyCase(dir, parts.back());
    result.hostPath =
        joinPath(dir, result.finalEntry.empty() ? result.finalComponent : result.finalEntry);
    return result;
}

// Lists all matches at once for findNext to hand out; a new search drops the old list even when it
// fails. Finding no match gives an empty name without setting failed, which is kept for a bad
// pattern or directory.
FileSearch DosFiles::findFirst(std::string_view pattern) {
    matches.clear();
    nextMatch = 0;
    FileSearch search;
    ResolvedPath path = resolveDosPath(pattern, true);
    if (!path.ok || path.finalComponent == "." || path.finalComponent == "..") {
        search.failed = true;
        return search;
    }
    DIR* d = ::opendir(path.directory.c_str());
    if (!d) {
        search.failed = true;
        return search;
    }
    while (dirent* e = ::readdir(d)) {
        std::string_view name = e->d_name;
        if (name.empty() || name[0] == '.')
            continue; // hidden, and the directory's own entries
        if (!dosNameMatches(path.finalComponent, name))
            continue;
        if (isPlainFile(joinPath(path.directory, name)))
            matches.emplace_back(name);
    }
    ::closedir(d);
    // readdir promises no order, so sorting makes a search repeatable. a.txt and A.TXT are equal
    // in capitals, and the byte comparison then puts A.TXT first.
    std::sort(matches.begin(), matches.end(), [](const std::string& a, const std::string& b) {
        std::string ua = a, ub = b;
        std::transform(ua.begin(), ua.end(), ua.begin(), upper);
        std::transform(ub.begin(), ub.end(), ub.begin(), upper);
        return ua != ub ? ua < ub : a < b;
    });
    search.name = findNext();
    return search;
}

std::string DosFiles::findNext() {
    if (nextMatch >= matches.size())
        return {};
    return matches[nextMatch++];
}

std::string DosFiles::hostPathOf(int16_t channel) const {
    return isOpen(channel) ? channels[size_t(channel)].hostPath : std::string();
}

DosFiles::Channel& DosFiles::channelFor(int16_t channel) {
    if (channel < 1 || channel >= int16_t(channels.size())) {
        platformFailure("file channel " + std::to_string(channel) + " does not exist");
    }
    return channels[channel];
}

bool DosFiles::isOpen(int16_t channel) const {
    return channel >= 1 && channel < int16_t(channels.size()) && channels[channel].fd >= 0;
}

void DosFiles::open(std::string_view name, int16_t channel) {
    Channel& c = channelFor(channel);
    if (c.fd >= 0)
        platformFailure("file channel " + std::to_string(channel) + " is already open");
    ResolvedPath path = resolveDosPath(name, false);
    int fd = path.ok ? ::open(path.hostPath.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0) {
        platformFailure("cannot open " + std::string(name) + ": " +
                        (path.ok ? std::strerror(errno) : "not an acceptable file name"));
    }
    // The reset puts blockBytes at 0, so the first read cannot be answered from the previous
    // file's block.
    c = Channel{};
    c.fd = fd;
    c.hostPath = path.hostPath;
}

void DosFiles::readAt(int16_t channel, int32_t position, int16_t count, uint8_t* into) {
    Channel& c = channelFor(channel);
    if (position < 1)
        platformFailure("a file position counts from 1");
    c.position = int64_t(position) - 1;
    read(channel, count, into);
}

void DosFiles::read(int16_t channel, int16_t count, uint8_t* into) {
    Channel& c = channelFor(channel);
    if (c.fd < 0 || c.forOutput)
        platformFailure("file channel " + std::to_string(channel) + " is not open for reading");
    if (count < 0)
        platformFailure("a negative byte count");
    // The whole request must lie in the block. With bytes 0 to 4095 held, 100 bytes from 4000
    // would end at 4100, so the block is filled again from 4000.
    bool inBlock = c.position >= c.blockStart && c.position + count <= c.blockStart + c.blockBytes;
    if (!inBlock && count <= readBlockSize) {
        fillBlock(channel, c.position);
        inBlock = true;
    }
    if (inBlock) {
        // Past the end the file reads as zeros.
        int64_t offset = c.position - c.blockStart;
        // A 10-byte file asked for 16 bytes from its start gives held = 10 and 6 zeros.
        int64_t held = std::clamp<int64_t>(c.blockBytes - offset, 0, count);
        const uint8_t* from = blocks[size_t(channel)].data() + offset;
        std::copy(from, from + held, into);
        std::fill(into + held, into + count, uint8_t(0));
    } else {
        // Requests above 4096 bytes bypass the block and leave it as it was. Clearing first
        // provides the zeros past the file's end.
        std::memset(into, 0, size_t(count));
        if (::pread(c.fd, into, size_t(count), c.position) < 0)
            platformFailure("cannot read " + c.hostPath + ": " + std::strerror(errno));
    }
    c.position += count;
}

// The caller has checked the channel. blockBytes grows with each piece, so short reads add up
// until the block is full or pread returns 0 at the end of the file.
void DosFiles::fillBlock(int16_t channel, int64_t from) {
    Channel& c = channels[size_t(channel)];
    uint8_t* block = blocks[size_t(channel)].data();
    c.blockStart = from;
    c.blockBytes = 0;
    while (c.blockBytes < readBlockSize) {
        ssize_t got = ::pread(c.fd, block + c.blockBytes, size_t(readBlockSize - c.blockBytes),
                              from + c.blockBytes);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            platformFailure("cannot read " + c.hostPath + ": " + std::strerror(errno));
        if (got == 0)
            break;
        c.blockBytes += int32_t(got);
    }
}

FileReport DosFiles::create(std::string_view name, int16_t channel) {
    failWritesPastTheSizeLimit();
    Channel& c = channelFor(channel);
    if (c.fd >= 0)
        platformFailure("file channel " + std::to_string(channel) + " is already open");
    ResolvedPath path = resolveDosPath(name, false);
    if (!path.ok) {
        return {FileOutcome::failed,
                "the name is not an acceptable file name, or its directory does not exist"};
    }
    // Refuses OUT.TXT when out.txt exists, which a case-sensitive file system would allow. The
    // EEXIST case below catches a file that appears between this lookup and the creation.
    if (!path.finalEntry.empty())
        return {FileOutcome::nameTaken, {}};
    std::string hostPath = joinPath(path.directory, path.finalComponent);
    int fd = createExclusive(hostPath);
    if (fd < 0) {
        if (errno == EEXIST)
            return {FileOutcome::nameTaken, {}};
        return {FileOutcome::failed, describeErrno(errno)};
    }
    c = Channel{};
    c.fd = fd;
    c.forOutput = true;
    c.hostPath = hostPath;
    c.dosName = std::string(name);
    return {};
}

// A short write continues from done: if 6000 of 16384 bytes are taken, the next call offers 10384.
// The first failure stays in writeReport and ends the attempts; pending is emptied either way.
FileReport DosFiles::flush(Channel& c) {
    size_t done = 0;
    while (c.writeReport.outcome == FileOutcome::done && done < c.pending.size()) {
        ssize_t n = ::write(c.fd, c.pending.data() + done, c.pending.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            c.writeReport = {FileOutcome::failed, describeErrno(errno)};
        } else {
            done += size_t(n);
            c.written += n;
        }
    }
    c.pending.clear();
    return c.writeReport;
}

// Success may mean that the text is only queued, so an error can surface at a later write or at
// close. After a failure nothing more is queued.
FileReport DosFiles::write(int16_t channel, std::string_view text, bool lineEnd) {
    Channel& c = channelFor(channel);
    if (c.fd < 0 || !c.forOutput)
        platformFailure("file channel " + std::to_string(channel) + " is not open for output");
    if (c.writeReport.outcome != FileOutcome::done)
        return c.writeReport;
    c.pending.append(text);
    if (lineEnd)
        c.pending.append("\r\n");
    if (c.pending.size() >= 16384)
        return flush(c);
    return {};
}

FileReport DosFiles::close(int16_t channel) {
    Channel& c = channelFor(channel);
    // A closed channel is left untouched, so the path kept by a failed close survives closeAll.
    if (c.fd < 0)
        return {};
    FileReport report = c.forOutput ? flush(c) : FileReport{};
    // A write error can arrive as late as close, so it counts for output; the report of an earlier
    // failure is not replaced.
    if (::close(c.fd) != 0 && report.outcome == FileOutcome::done && c.forOutput) {
        report = {FileOutcome::failed, describeErrno(errno)};
    }
    std::string failedOutput = report.outcome == FileOutcome::done ? "" : c.hostPath;
    if (c.forOutput && report.outcome == FileOutcome::done)
        finished = WrittenFile{c.dosName, c.hostPath, c.written};
    // The channel is free again from here. Opening another file on it replaces the kept path, so
    // discard has to come first.
    c = Channel{};
    // Output that could not be written out in full can still be discarded.
    c.hostPath = failedOutput;
    return report;
}

// An input file is closed but not removed. The final reset forgets the path, so a second call
// removes nothing.
void DosFiles::discard(int16_t channel) {
    Channel& c = channelFor(channel);
    // An open output file, or one whose close failed (close leaves only its path behind).
    bool remove = c.fd >= 0 ? c.forOutput : !c.hostPath.empty();
    if (c.fd >= 0)
        ::close(c.fd);
    if (remove)
        ::unlink(c.hostPath.c_str());
    c = Channel{};
}

std::optional<WrittenFile> DosFiles::takeWritten() {
    std::optional<WrittenFile> taken = std::move(finished);
    // A moved-from optional still holds a value, so without the reset the next call would return
    // an emptied record.
    finished.reset();
    return taken;
}

void DosFiles::closeAll() {
    for (int16_t i = 1; i < int16_t(channels.size()); ++i)
        close(i);
}
