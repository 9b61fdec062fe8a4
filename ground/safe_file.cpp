#include "ground/safe_file.h"

#include "ground/quote.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int slotCount = 4;
constexpr size_t longestPath = 4096;

} // namespace

// The files being written now, for the signal handler, which may use nothing but fixed
// buffers: a process writes one or two at a time, and a few slots spare it from counting on
// that. A slot of a name a file was put under holds that file's device and inode, and is
// removed only while the name still holds it.
struct PendingRecord {
    char paths[slotCount][longestPath];
    volatile std::sig_atomic_t used[slotCount];
    int directory[slotCount]; // that the path is relative to
    dev_t device[slotCount];
    ino_t inode[slotCount]; // 0: any file of the name is ours
};

namespace {

PendingRecord ownRecord{};
PendingRecord* record = &ownRecord;

// Removes what slot i names; safe in a signal handler.
void removeSlotFile(const PendingRecord& r, int i) {
    struct stat now;
    if (r.inode[i] == 0 || (::fstatat(r.directory[i], r.paths[i], &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                            now.st_ino == r.inode[i] && now.st_dev == r.device[i]))
        ::unlinkat(r.directory[i], r.paths[i], 0);
}

constexpr std::array<int, 4> endingSignals = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
struct sigaction previousActions[NSIG];

void removePendingAndGoOn(int signal, siginfo_t* info, void* context) {
    for (int i = 0; i < slotCount; ++i) {
        if (record->used[i] != 0)
            removeSlotFile(*record, i);
    }
    // Whoever handled the signal before goes on as before; without a handler, the signal ends
    // the process as it would have.
    const struct sigaction& before = previousActions[signal];
    if ((before.sa_flags & SA_SIGINFO) != 0) {
        before.sa_sigaction(signal, info, context);
    } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
        before.sa_handler(signal);
    } else {
        ::signal(signal, SIG_DFL);
        ::raise(signal);
    }
}

// Once a process: a child forked after its parent prepared (a batch's worker, which sets its
// signals anew) prepares again, leaving a handler of ours it inherited as it is.
void prepareSignals() {
    static pid_t preparedIn = 0;
    if (preparedIn == ::getpid())
        return;
    preparedIn = ::getpid();
    // Past the limit on file sizes a write fails with EFBIG and is reported like a full disk.
    ::signal(SIGXFSZ, SIG_IGN);
    for (int s : endingSignals) {
        struct sigaction now {};
        ::sigaction(s, nullptr, &now);
        bool withInfo = (now.sa_flags & SA_SIGINFO) != 0;
        if (withInfo && now.sa_sigaction == removePendingAndGoOn)
            continue; // ours already, with what it goes on to
        if (!withInfo && now.sa_handler == SIG_IGN)
            continue; // an ignored signal ends nothing
        previousActions[s] = now;
        struct sigaction action {};
        action.sa_sigaction = removePendingAndGoOn;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        ::sigaction(s, &action, nullptr);
    }
}

// The ending signals held back while a file and its slot change together, so that the
// handler never sees a file without its slot or a slot naming a file not ours.
struct SignalsHeld {
    sigset_t before;
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int s : endingSignals)
            sigaddset(&held, s);
        ::sigprocmask(SIG_BLOCK, &held, &before);
    }
    ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &before, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
};

int takeSlot(int directory, const std::string& path, const struct stat* file = nullptr) {
    if (path.size() >= longestPath)
        return -1;
    for (int i = 0; i < slotCount; ++i) {
        if (record->used[i] == 0) {
            std::memcpy(record->paths[i], path.c_str(), path.size() + 1);
            record->directory[i] = directory;
            record->device[i] = file != nullptr ? file->st_dev : 0;
            record->inode[i] = file != nullptr ? file->st_ino : 0;
            record->used[i] = 1;
            return i;
        }
    }
    return -1;
}

void freeSlotOf(int directory, const std::string& path) {
    for (int i = 0; i < slotCount; ++i) {
        if (record->used[i] != 0 && record->directory[i] == directory && path == record->paths[i])
            record->used[i] = 0;
    }
}

std::string hiddenNameIn(const std::string& directory) {
    static constexpr char letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char random[6] = {};
    if (::getentropy(random, sizeof random) != 0) {
        static unsigned counter = 0;
        unsigned seed = unsigned(::getpid()) * 2654435761u + ++counter;
        for (unsigned char& r : random)
            r = (unsigned char)(seed >>= 5);
    }
    std::string name = directory + "/.tg";
    for (unsigned char r : random)
        name += letters[r % (sizeof letters - 1)];
    return name;
}

// Where the file system has neither an exclusive rename nor hard links, the target is created
// exclusively and the hidden file copied into it; a copy that fails is removed again.
int copyIntoNewFile(const PendingFile& file) {
    int in = ::openat(file.directory, file.hidden.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    int out;
    {
        SignalsHeld held;
        out = createExclusiveAt(file.directory, file.target);
        if (out >= 0)
            takeSlot(file.directory, file.target);
    }
    if (out < 0) {
        int error = errno;
        ::close(in);
        return error;
    }
    int error = 0;
    int readFault = readAll(in, [&error, out](std::string_view block) {
        if (writeAll(out, block))
            return true;
        error = errno;
        return false;
    });
    if (error == 0)
        error = readFault;
    if (::close(out) != 0 && error == 0)
        error = errno;
    ::close(in);
    SignalsHeld held;
    if (error != 0)
        ::unlinkat(file.directory, file.target.c_str(), 0);
    freeSlotOf(file.directory, file.target);
    return error;
}

int placeUnderNewName(const PendingFile& file) {
#ifdef RENAME_NOREPLACE // a C library without renameat2 (the web page's) goes on to link
    if (::renameat2(file.directory, file.hidden.c_str(), file.directory, file.target.c_str(),
                    RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
#endif
    if (::linkat(file.directory, file.hidden.c_str(), file.directory, file.target.c_str(), 0) ==
        0) {
        ::unlinkat(file.directory, file.hidden.c_str(), 0);
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK && errno != ENOSYS)
        return errno;
    int error = copyIntoNewFile(file);
    ::unlinkat(file.directory, file.hidden.c_str(), 0);
    return error;
}

int placeOverOldFile(const PendingFile& file) {
    struct stat old;
    if (::fstatat(file.directory, file.target.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode))
            return notARegularFile;
        // The replacement keeps the old file's rights (a private picture stays private).
        if (S_ISREG(old.st_mode))
            ::fchmodat(file.directory, file.hidden.c_str(), old.st_mode & 0777, 0);
    } else if (errno != ENOENT) {
        return errno;
    }
    return ::renameat(file.directory, file.hidden.c_str(), file.directory, file.target.c_str()) == 0
               ? 0
               : errno;
}

} // namespace

std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool writeAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

void sayOnce(const std::string& line) {
    writeAll(STDERR_FILENO, line + "\n");
}

int readAll(int fd, const std::function<bool(std::string_view)>& take, size_t most) {
    char block[65536];
    for (size_t done = 0; done < most;) {
        ssize_t got = ::read(fd, block, std::min(sizeof block, most - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0 || !take(std::string_view(block, size_t(got))))
            break;
        done += size_t(got);
    }
    return 0;
}

bool nameFits(const std::string& path, std::string& why) {
    long most = ::pathconf(directoryOf(path).c_str(), _PC_NAME_MAX);
    if (most <= 0)
        most = 255;
    size_t length = baseNameOf(path).size();
    if (length <= size_t(most))
        return true;
    why = quoteName(path) + " would be a name of " + std::to_string(length) + " bytes, and " +
          "names here have at most " + std::to_string(most);
    return false;
}

std::string fileErrorText(int error) {
    if (error == notARegularFile)
        return "is not a regular file, and is left as it is";
    return std::strerror(error);
}

int createExclusiveAt(int directory, const std::string& path) {
    return ::openat(directory, path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

int createExclusive(const std::string& path) {
    return createExclusiveAt(AT_FDCWD, path);
}

int beginFile(const std::string& target, FilePlacement placement, PendingFile& file, int& error,
              int directory) {
    prepareSignals();
    file = PendingFile{{}, target, placement, directory};
    std::string folder = directoryOf(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string hidden = hiddenNameIn(folder);
        if (hidden.size() >= longestPath) {
            error = ENAMETOOLONG;
            return -1;
        }
        SignalsHeld held;
        // The slot first: a process killed as the file is made (SIGKILL, which nothing holds
        // back) leaves its name recorded for whoever removes its files.
        if (takeSlot(directory, hidden) < 0) {
            error = EMFILE;
            return -1;
        }
        int fd = createExclusiveAt(directory, hidden);
        if (fd >= 0) {
            file.hidden = hidden;
            return fd;
        }
        error = errno;
        freeSlotOf(directory, hidden);
        if (error != EEXIST)
            return -1;
    }
    error = EEXIST;
    return -1;
}

int finishFile(PendingFile& file) {
    SignalsHeld held;
    int error =
        file.placement == FilePlacement::replace ? placeOverOldFile(file) : placeUnderNewName(file);
    if (error != 0)
        ::unlinkat(file.directory, file.hidden.c_str(), 0);
    freeSlotOf(file.directory, file.hidden);
    file.hidden.clear();
    return error;
}

void abandonFile(PendingFile& file) {
    if (file.hidden.empty())
        return;
    SignalsHeld held;
    ::unlinkat(file.directory, file.hidden.c_str(), 0);
    freeSlotOf(file.directory, file.hidden);
    file.hidden.clear();
}

void abandonAllFiles() {
    SignalsHeld held;
    removePendingOf(record);
}

PendingRecord* makeSharedPendingRecord() {
    void* shared = ::mmap(nullptr, sizeof(PendingRecord), PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    return shared == MAP_FAILED ? nullptr : static_cast<PendingRecord*>(shared);
}

void keepPendingIn(PendingRecord* shared) {
    SignalsHeld held;
    if (shared == nullptr)
        return;
    *shared = *record;
    record = shared;
}

void removePendingOf(PendingRecord* r) {
    if (r == nullptr)
        return;
    for (int i = 0; i < slotCount; ++i) {
        if (r->used[i] != 0)
            removeSlotFile(*r, i);
        r->used[i] = 0;
    }
}

int finishFilesTogether(PendingFile& first, PendingFile& second, bool& secondFailed) {
    secondFailed = false;
    SignalsHeld held;
    // The first file's name holds the first file from the moment it is put in place until the
    // second is: an end in between (a signal, a process killed) takes it away again.
    struct stat made {};
    int at = first.directory;
    bool known = ::fstatat(at, first.hidden.c_str(), &made, AT_SYMLINK_NOFOLLOW) == 0;
    std::string target = first.target;
    bool slot = known && takeSlot(at, target, &made) >= 0;
    int error = finishFile(first);
    if (error != 0) {
        if (slot)
            freeSlotOf(at, target);
        abandonFile(second);
        return error;
    }
    // Placed by a copy, the file under the name is another than the hidden one.
    if (slot && ::fstatat(at, target.c_str(), &made, AT_SYMLINK_NOFOLLOW) == 0)
        for (int i = 0; i < slotCount; ++i)
            if (record->used[i] != 0 && record->directory[i] == at && target == record->paths[i]) {
                record->device[i] = made.st_dev;
                record->inode[i] = made.st_ino;
            }
    error = finishFile(second);
    secondFailed = error != 0;
    if (error != 0)
        ::unlinkat(at, target.c_str(), 0);
    if (slot)
        freeSlotOf(at, target);
    return error;
}

int writeFileSafely(const std::string& target, std::string_view bytes, FilePlacement placement) {
    PendingFile file;
    int error = 0;
    int fd = beginFile(target, placement, file, error);
    if (fd < 0)
        return error;
    bool written = writeAll(fd, bytes);
    error = written ? 0 : errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        abandonFile(file);
        return error;
    }
    return finishFile(file);
}
