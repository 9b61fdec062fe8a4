// Files written whole or not at all: the commands' outputs under a file-size limit, on a full
// disk, over old files and symbolic links, in read-only folders and when a signal stops the
// write; and the functions behind them on their own.
#include "ground/safe_file.h"
#include "tests/support/gif_maker.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

fs::path program() {
    return buildPath("tesseragrapher");
}

bool isPng(const fs::path& path) {
    std::string text = readText(path);
    return text.size() > 8 && text.compare(1, 3, "PNG") == 0;
}

// lstat looks at the name itself, so a link is reported as a link. The zeroed struct makes a
// failed call return 0, which is no file type and no rights, and the callers' checks then fail.
mode_t modeOf(const fs::path& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode;
}

// A small picture whose PNG (7.5 KB) and GIF (some 10 KB) pass a limit of 4 KB.
void writePictures(const fs::path& dir) {
    fs::copy_file(fs::path(TG_SOURCE_DIR) / "tests/ansiview/pictures/wizard-80x25.ANS",
                  dir / "art.ans");
    GifPicture gif =
        screenPicture({{0, 0, 0}, {63, 20, 10}, {10, 40, 63}, {63, 63, 63}}, [](int x, int y) {
            // Mixing the coordinates leaves LZW few repeats to shorten, so the file stays large.
            // The unsigned products may wrap; after the shift by 9 at most 23 bits are left, so
            // the int is not negative, and % 4 stays within the four colours. Pixel (0, 1) gives
            // 40503 >> 9 = 79, colour 3.
            return int((unsigned(x) * 2654435761u ^ unsigned(y) * 40503u) >> 9) % 4;
        });
    writeFile(dir / "photo.gif", makeGif(gif));
}

// Past this limit a write raises SIGXFSZ, which ends a process by default; with the signal ignored
// or handled the write fails with EFBIG instead, the error the cases look for. The hard limit is
// lowered too, so an unprivileged program cannot raise its own again.
void limitFilesTo4K() {
    rlimit bytes{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &bytes);
}

// What is in the folder before the command, beside the pictures.
enum class Before {
    nothing,
    oldPng,
    privateOldPng,
    linkToFile,
    linkToNowhere,
    fifo,
    readOnlyFolder
};

struct WriteCase {
    const char* why;
    Before before;
    std::vector<std::string> arguments;
    ChildSetup setup;
    int status;
    std::string errorPart; // empty for no message
    std::string target;    // the file the command writes
    enum { untouched, newPng, absent } after;
};

class CommandWrites : public ::testing::TestWithParam<WriteCase> {};

TEST_P(CommandWrites, WholeOrNotAtAll) {
    const WriteCase& c = GetParam();
    TempDir dir;
    writePictures(dir.work);
    fs::path target = dir.work / c.target;
    switch (c.before) {
    case Before::nothing:
        break;
    case Before::oldPng:
    case Before::privateOldPng:
        writeFile(target, "the old picture");
        if (c.before == Before::privateOldPng)
            fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
        break;
    case Before::linkToFile:
        writeFile(dir.out / "elsewhere", "the link's file");
        fs::create_symlink(dir.out / "elsewhere", target);
        break;
    case Before::linkToNowhere:
        fs::create_symlink(dir.out / "nowhere", target);
        break;
    case Before::fifo:
        ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0);
        break;
    case Before::readOnlyFolder:
        // The target here is ro/art.png, so its parent is the folder to make. A process with
        // root's override could write into mode 0555 all the same, which is why this row has a
        // setup function of its own.
        fs::create_directory(target.parent_path());
        fs::permissions(target.parent_path(), fs::perms(0555));
        break;
    }
    // Taken after the preparation, so a planted file, link or FIFO counts as already there and the
    // comparison at the end shows what the command added or removed.
    std::set<std::string> before = namesIn(dir.work);
    std::vector<std::string> argv = {program().string()};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    ProgramResult r = runProgramIn(dir.work, argv, c.setup);
    EXPECT_EQ(r.status, c.status) << c.why << "\n" << r.errors;
    if (c.errorPart.empty()) {
        EXPECT_EQ(r.errors, "") << c.why;
    } else {
        EXPECT_NE(r.errors.find(c.errorPart), std::string::npos) << c.why << ": " << r.errors;
    }

    std::set<std::string> names = namesIn(dir.work);
    // Output is first written under a hidden name, so a leading dot here means a part the command
    // did not clear away.
    for (const std::string& name : names)
        EXPECT_TRUE(name[0] != '.') << c.why << ": " << name << " left behind";
    if (c.after == WriteCase::newPng) {
        before.insert(c.target);
        // symlink_status does not follow links: a link that was kept would fail here even if it
        // led to a regular file. In the check for absence below, it makes a dangling link count as
        // present.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target))) << c.why;
        EXPECT_TRUE(isPng(target)) << c.why;
    }
    if (c.after == WriteCase::absent) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(target))) << c.why;
    }
    if (c.after == WriteCase::untouched && c.before == Before::oldPng) {
        EXPECT_EQ(readText(target), "the old picture") << c.why;
    }
    if (c.after == WriteCase::untouched && c.before == Before::linkToNowhere) {
        EXPECT_TRUE(fs::is_symlink(target)) << c.why;
    }
    if (c.before == Before::linkToFile) {
        EXPECT_EQ(readText(dir.out / "elsewhere"), "the link's file")
            << c.why << ": written through";
    }
    if (c.before == Before::privateOldPng) {
        EXPECT_EQ(modeOf(target) & 0777, 0600u) << c.why;
    }
    if (c.before == Before::fifo) {
        EXPECT_TRUE(S_ISFIFO(modeOf(target))) << c.why;
    }
    // Nothing else appears: the .ANS of a convert that wrote one is the exception.
    names.erase(c.target.substr(0, c.target.rfind(".png")));
    // For photo.ans.png the erased name is photo.ans; for art.png it is art, which is not there,
    // and nothing changes. A target without .png, photo-small.gif, is erased in full, its absence
    // being checked above.
    EXPECT_EQ(names, before) << c.why;
}

const std::string tooLarge = std::strerror(EFBIG);

// In the row with the long name, 251 letters and .png make 255 bytes, the usual limit for one name
// on Linux file systems, so a hidden name formed by adding to it would be too long. convert --png
// adds .png to the name it was given, so photo.ans leads to photo.ans.png.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandWrites,
    ::testing::Values(
        WriteCase{"render under a file-size limit fails, is not killed, and leaves no part",
                  Before::nothing,
                  {"render", "art.ans", "-o", "art.png"},
                  limitFilesTo4K,
                  1,
                  "art.png: " + tooLarge,
                  "art.png",
                  WriteCase::absent},
        WriteCase{"render --force under a file-size limit keeps the old PNG whole",
                  Before::oldPng,
                  {"render", "--force", "art.ans", "-o", "art.png"},
                  limitFilesTo4K,
                  1,
                  "art.png: " + tooLarge,
                  "art.png",
                  WriteCase::untouched},
        WriteCase{"render --force replaces an old PNG",
                  Before::oldPng,
                  {"render", "--force", "art.ans", "-o", "art.png"},
                  nullptr,
                  0,
                  "",
                  "art.png",
                  WriteCase::newPng},
        WriteCase{"the replacement keeps the old file's rights",
                  Before::privateOldPng,
                  {"render", "--force", "art.ans", "-o", "art.png"},
                  nullptr,
                  0,
                  "",
                  "art.png",
                  WriteCase::newPng},
        WriteCase{"render --force replaces a link itself, never the file it points to",
                  Before::linkToFile,
                  {"render", "--force", "art.ans", "-o", "art.png"},
                  nullptr,
                  0,
                  "",
                  "art.png",
                  WriteCase::newPng},
        WriteCase{"without --force a link to nowhere holds the name",
                  Before::linkToNowhere,
                  {"render", "art.ans", "-o", "art.png"},
                  nullptr,
                  1,
                  "art.png: File exists",
                  "art.png",
                  WriteCase::untouched},
        WriteCase{"--force leaves a FIFO alone",
                  Before::fifo,
                  {"render", "--force", "art.ans", "-o", "art.png"},
                  nullptr,
                  1,
                  "not a regular file",
                  "art.png",
                  WriteCase::untouched},
        WriteCase{"a read-only folder takes no file",
                  Before::readOnlyFolder,
                  {"render", "art.ans", "-o", "ro/art.png"},
                  withoutOverridingFileModes,
                  1,
                  "ro/art.png: Permission denied",
                  "ro/art.png",
                  WriteCase::absent},
        WriteCase{"a name near the system's limit leaves room for the hidden one",
                  Before::nothing,
                  {"render", "art.ans", "-o", std::string(251, 'n') + ".png"},
                  nullptr,
                  0,
                  "",
                  std::string(251, 'n') + ".png",
                  WriteCase::newPng},
        WriteCase{"convert --to-gif under a file-size limit",
                  Before::nothing,
                  {"convert", "--to-gif", "photo.gif", "-o", "photo-small.gif"},
                  limitFilesTo4K,
                  1,
                  tooLarge,
                  "photo-small.gif",
                  WriteCase::absent},
        WriteCase{"convert --png takes no name a link to nowhere holds",
                  Before::linkToNowhere,
                  {"convert", "--png", "photo.gif", "-o", "photo.ans"},
                  nullptr,
                  1,
                  "photo.ans.png: File exists",
                  "photo.ans.png",
                  WriteCase::untouched}));

// A full disk: a small file system of its own in a user and mount namespace, where the test can
// have one; the commands' files are looked at inside it, before it goes.
TEST(FullDisk, TheCommandsLeaveOldFilesWholeAndNoParts) {
    TempDir dir;
    writePictures(dir.work);
    fs::create_directory(dir.work / "disk");
    // Once copied, this file fills two pages of 4 KB on the 12 KB disk and leaves 4 KB: too little
    // for the new PNG of 7.5 KB or for the GIF, while the old file has to stay.
    writeFile(dir.work / "old.png", std::string(8192, 'o'));
    std::string p = program().string();
    // Each command is followed by a semicolon and an echo of its status, so the script goes on
    // after a failure. ls -A lists hidden names too, and so would show a part left behind.
    std::string script = "mount -t tmpfs -o size=12k none disk || exit 77\n"
                         "echo mounted\n"
                         "cp old.png disk/art.png\n" +
                         p + " render --force art.ans -o disk/art.png; echo render $?\n" +
                         "cmp -s old.png disk/art.png && echo kept\n" + p +
                         " convert --to-gif photo.gif -o disk/photo.gif; echo to-gif $?\n" + p +
                         " convert photo.gif -o disk/photo.ans; echo convert $?\n"
                         "ls -A disk\n";
    // -r makes the user root inside the new user namespace, which mount asks for, and -m keeps the
    // mount from the rest of the system. The mount goes when the shell ends, so the script itself
    // compares and lists the files.
    ProgramResult r = runProgramIn(dir.work, {"/usr/bin/unshare", "-rm", "/bin/sh", "-c", script});
    // The word is printed after mount has succeeded; a system that refuses the namespace or the
    // mount skips the test instead of failing it.
    if (r.output.find("mounted") == std::string::npos)
        GTEST_SKIP() << "no mount namespace to be had: " << r.errors;
    EXPECT_EQ(r.output, "mounted\nrender 1\nkept\nto-gif 1\nconvert 1\nart.png\n") << r.errors;
    std::string full = std::strerror(ENOSPC);
    EXPECT_NE(r.errors.find("disk/art.png: " + full), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("disk/photo.gif: " + full), std::string::npos) << r.errors;
}

// An ANSI picture whose PNG takes a while to write: 1,500 lines of 80 characters.
std::string tallPicture() {
    std::string text;
    unsigned seed = 1;
    for (int line = 0; line < 1500; ++line) {
        for (int column = 0; column < 80; ++column) {
            seed = seed * 1103515245u + 12345u;
            // The generator's upper bits choose one of 90 characters from ! (33) to z (122), so no
            // ESC or other control byte gets in. The start is fixed, so each run gets the same
            // text: the first new seed is 1103527590, its upper bits 16838, the remainder 8, the
            // character ).
            text += char('!' + (seed >> 16) % 90);
        }
        text += "\r\n";
    }
    return text;
}

TEST(Signals, AnInterruptedRenderLeavesNothingAndEndsByItsSignal) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        TempDir dir;
        writeFile(dir.work / "tall.ans", tallPicture());
        StartedProgram render;
        render.pid = startProgram({program().string(), "render", "tall.ans"}, dir.work, {},
                                  dir.out / "stdout", dir.out / "stderr");
        // The signal has to arrive during the write. The hidden file's appearance marks its start,
        // and the tall picture makes it last long enough to be met.
        bool writing = waitUntil(
            [&] {
                for (const std::string& name : namesIn(dir.work)) {
                    if (name[0] == '.')
                        return true;
                }
                return false;
            },
            30000, 1);
        ASSERT_TRUE(writing) << strsignal(signal) << ": no hidden file was seen";
        ::kill(render.pid, signal);
        // Expected are 130 for SIGINT, 143 for SIGTERM and 129 for SIGHUP, the numbers a shell
        // gives for a process ended by a signal.
        EXPECT_EQ(waitForExit(render.pid, 30000), 128 + signal) << strsignal(signal);
        render.pid = -1;
        EXPECT_EQ(namesIn(dir.work), (std::set<std::string>{"tall.ans"})) << strsignal(signal);
    }
}

// A process forked after its parent wrote a file (a batch's worker) sets its signals anew; a
// signal during its own write still takes the hidden file with it.
TEST(Signals, AForkedWriterThatSetItsSignalsAnewLeavesNothing) {
    TempDir dir;
    // The parent's write comes first so that whatever signal handling it sets up in the process is
    // there before the fork and is inherited by the child.
    ASSERT_EQ(
        writeFileSafely(dir.work / "first.png", "written before the fork", FilePlacement::newName),
        0);
    pid_t child = ::fork();
    // Resetting SIGTERM drops an inherited handler, so beginFile in the child cannot count on what
    // the parent's write had installed.
    if (child == 0) {
        ::signal(SIGTERM, SIG_DFL);
        PendingFile file;
        int error = 0;
        int fd = beginFile(dir.work / "second.png", FilePlacement::newName, file, error);
        // The child leaves by _exit, so it runs neither the rest of the tests nor the parent's
        // exit handlers. Status 1 means the file could not be begun or written, 2 that the child
        // lived through the signal.
        if (fd < 0 || ::write(fd, "part", 4) != 4)
            ::_exit(1);
        ::raise(SIGTERM);
        ::_exit(2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(namesIn(dir.work), (std::set<std::string>{"first.png"}));
}

struct FunctionCase {
    const char* why;
    Before before;
    FilePlacement placement;
    int error;
};

class SafeFile : public ::testing::TestWithParam<FunctionCase> {};

TEST_P(SafeFile, PlacesOrRefuses) {
    const FunctionCase& c = GetParam();
    TempDir dir;
    fs::path target = dir.work / "out.png";
    if (c.before == Before::oldPng)
        writeFile(target, "the old picture");
    if (c.before == Before::linkToNowhere)
        fs::create_symlink(dir.out / "nowhere", target);
    if (c.before == Before::readOnlyFolder)
        fs::create_directory(target); // a directory of the name
    EXPECT_EQ(writeFileSafely(target, "new bytes", c.placement), c.error)
        << c.why << ": " << fileErrorText(c.error);
    if (c.error == 0) {
        EXPECT_EQ(readText(target), "new bytes") << c.why;
    } else if (c.before == Before::oldPng) {
        EXPECT_EQ(readText(target), "the old picture") << c.why;
    }
    // The same single name is right in each case, whether it is the new file, the old one, a link
    // or a directory, so a hidden file left behind shows as a second name.
    EXPECT_EQ(namesIn(dir.work), (std::set<std::string>{"out.png"})) << c.why;
    EXPECT_FALSE(fs::exists(dir.out / "nowhere")) << c.why << ": written through the link";
}

INSTANTIATE_TEST_SUITE_P(
    Placements, SafeFile,
    ::testing::Values(FunctionCase{"a new name", Before::nothing, FilePlacement::newName, 0},
                      FunctionCase{"a new name is not taken twice", Before::oldPng,
                                   FilePlacement::newName, EEXIST},
                      FunctionCase{"a link to nowhere holds its name", Before::linkToNowhere,
                                   FilePlacement::newName, EEXIST},
                      FunctionCase{"a replacement over a file", Before::oldPng,
                                   FilePlacement::replace, 0},
                      FunctionCase{"a replacement of a link to nowhere", Before::linkToNowhere,
                                   FilePlacement::replace, 0},
                      FunctionCase{"a directory is not replaced", Before::readOnlyFolder,
                                   FilePlacement::replace, notARegularFile}));

// readAll's reading of a file: what it takes, and where it leaves the file's offset, which is
// where the next reader of a channel (a worker's next task) begins.
struct ReadCase {
    const char* why;
    size_t fileSize;
    size_t most;
    int blocksTaken; // the take says stop after this many blocks; -1: never
    size_t taken;    // the bytes handed to the take
};

class ReadAll : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadAll, TakesTheFileAndNoMore) {
    const ReadCase& c = GetParam();
    TempDir dir;
    std::string bytes(c.fileSize, '\0');
    // The pattern repeats every 251 bytes, which does not divide a block of 65536: the second
    // block starts with 175 where the first starts with 0, so blocks swapped or given twice are
    // noticed.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 % 251);
    writeFile(dir.work / "data", bytes);
    int fd = ::open((dir.work / "data").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::string taken;
    int blocks = 0;
    int fault = readAll(
        fd,
        [&](std::string_view block) {
            taken.append(block);
            // The count is 1 after the first block, so -1 is never met and reading goes on; with
            // blocksTaken 1 the first block already returns false.
            return ++blocks != c.blocksTaken;
        },
        c.most);
    off_t offset = ::lseek(fd, 0, SEEK_CUR);
    ::close(fd);
    EXPECT_EQ(fault, 0) << c.why;
    EXPECT_TRUE(taken == bytes.substr(0, c.taken)) << c.why << ": " << taken.size() << " bytes";
    EXPECT_EQ(offset, off_t(c.taken)) << c.why << ": read past what was taken";
}

// 200000 bytes are three blocks of 65536 and a rest of 3392. A limit of 70000 ends 4464 bytes into
// the second block, so the last request has to be cut to what is still allowed.
INSTANTIATE_TEST_SUITE_P(
    Reads, ReadAll,
    ::testing::Values(ReadCase{"a file of several blocks arrives whole and in order", 200000,
                               SIZE_MAX, -1, 200000},
                      ReadCase{
                          "no byte past `most` is read, so a channel's next message stays in it",
                          10, 4, -1, 4},
                      ReadCase{"`most` across blocks", 200000, 70000, -1, 70000},
                      ReadCase{"a take that says stop ends the reading after its block", 200000,
                               SIZE_MAX, 1, 65536},
                      ReadCase{"an empty file gives nothing and no fault", 0, SIZE_MAX, -1, 0}));

TEST(ReadAllFaults, AReadThatFailsGivesItsErrno) {
    TempDir dir;
    // A directory can be opened for reading, but read on it fails with EISDIR: an easy way to a
    // failing read on a valid descriptor.
    int fd = ::open(dir.work.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    bool took = false;
    EXPECT_EQ(readAll(fd, [&took](std::string_view) { return took = true; }), EISDIR);
    EXPECT_FALSE(took);
    ::close(fd);
}

} // namespace
