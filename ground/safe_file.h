// Files that appear whole or not at all. A file is written under a short hidden name beside
// the one it is for (".tg" and six letters, so that a target name near the system's limit
// still leaves room) and put in place only when it is complete:
// - a new name is taken exclusively: where anything holds the name already, a symbolic link
//   to nowhere included, the write fails with EEXIST and nothing is touched;
// - a replacement is renamed over the old file, so that a reader sees the old file or the new
//   one and never a part. A symbolic link of the name is itself replaced, never written
//   through: the file it points to is left as it is. A directory, device, FIFO or socket of
//   the name is left alone and the write fails.
// Over the limit on file sizes (ulimit -f) a write fails with EFBIG instead of the signal
// ending the process, and the hidden file of an interrupted write (SIGINT, SIGTERM, SIGHUP,
// SIGPIPE) is removed before the signal takes its course.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <string>
#include <string_view>

// A file written, or why none was: what every writer of a whole file gives.
struct Written {
    bool ok = true;
    std::string name; // the file written
    std::string why;  // why nothing was written, in words
};

enum class FilePlacement {
    newName, // an existing entry of the name is left alone and the write fails
    replace, // an existing regular file or symbolic link of the name is replaced
};

// What refused a write beside the system's errno codes: the name is held by something that
// is not a regular file or a symbolic link, and a replacement would not be a file's.
inline constexpr int notARegularFile = -1;

// The message for an error of the functions below: errno's text, or the one for
// notARegularFile.
std::string fileErrorText(int error);

// Opens `path` as a new file for writing (mode 0666 less the umask), failing with EEXIST
// where any entry holds the name: the one exclusive creation the program's file writers share.
// The descriptor, or -1 with errno set.
int createExclusive(const std::string& path);

// The same for `path` relative to the directory open as `directory` (AT_FDCWD: as open does).
int createExclusiveAt(int directory, const std::string& path);

// A file being written: its hidden name, the name it is for, and how it goes in place, both
// names relative to `directory` (AT_FDCWD: to the current directory, as plain paths are).
struct PendingFile {
    std::string hidden;
    std::string target;
    FilePlacement placement = FilePlacement::newName;
    int directory = AT_FDCWD;
};

// Starts a file for `target` in its directory; the descriptor to write it through (which the
// caller closes, checking the close, before finishFile), or -1 with `error` set. With
// `directory`, the names are relative to that open directory: a writer that opened its folder
// once writes into it however the folder's name is changed meanwhile.
int beginFile(const std::string& target, FilePlacement placement, PendingFile& file, int& error,
              int directory = AT_FDCWD);
// Puts the complete, closed file in place; 0, or the error, after which no file of it is left.
int finishFile(PendingFile& file);
// Removes the file of a write that failed.
void abandonFile(PendingFile& file);
// Removes every file being written now, as a signal would: for a process that must end at
// once (an allocation failed) without a signal. It allocates nothing.
void abandonAllFiles();

// Puts two complete, closed files in place together: both, or neither, the first taken away
// again when the second cannot take its name. 0, or the error (EEXIST where either name is
// taken; `secondFailed` says whose), after which no file of either is left.
int finishFilesTogether(PendingFile& first, PendingFile& second, bool& secondFailed);

// The files a process is writing now are recorded where its signal handler finds them. A
// record in memory shared with a child lets the parent remove what the child was writing when
// it died by a signal no handler sees (SIGKILL) or a crash: a batch's parent does that for
// each worker that ends.
struct PendingRecord;
// A record shared with the children forked after it is made; null when none can be made.
PendingRecord* makeSharedPendingRecord();
// From now on this process records its files in `shared` (a worker, as it starts).
void keepPendingIn(PendingRecord* shared);
// Removes the files `shared` names (a name a file was put under only while it holds that
// file) and empties it: for the parent, once its child has ended.
void removePendingOf(PendingRecord* shared);

// The whole of `bytes` as the file `target`: 0, or the error with nothing of it left.
int writeFileSafely(const std::string& target, std::string_view bytes, FilePlacement placement);

// All of `bytes` to fd, a write interrupted by a signal tried again; false (errno set, EIO for a
// write that took nothing) when a write fails.
bool writeAll(int fd, std::string_view bytes);

// One line on standard error in one write, so that the lines of processes running at once
// never mix.
void sayOnce(const std::string& line);

// Reads fd to its end (or to `most` bytes, and no further), a block of at most 64 KB at a time,
// each block handed to `take` as it comes; a read interrupted by a signal is tried again. Gives
// 0 at the end, at `most` or when `take` returned false, else the errno of the read that failed.
int readAll(int fd, const std::function<bool(std::string_view)>& take, size_t most = SIZE_MAX);

// Whether the name `path` gives its file is no longer than the file system of its directory
// lets a name be (pathconf's NAME_MAX, 255 bytes where it does not say); false with the
// reason in words when it is longer, which names the file.
bool nameFits(const std::string& path, std::string& why);

// The directory a path names its file in ("." for a bare name, "/" for one at the root), and
// the file's own name, the part after the last slash.
std::string directoryOf(const std::string& path);
std::string baseNameOf(const std::string& path);
