// Batches end to end: the names of pictures that share a name follow the command line at any
// number of jobs, the directory is made, workers end with their batch, a budget of memory
// refuses only the picture that needs more, and names near the file system's limit.
#include "convert/batch.h"
#include "convert/convert.h"
#include "tests/convert/pictures.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <png.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

namespace {

ProgramResult convertIn(const fs::path& cwd, std::vector<std::string> args) {
    args.insert(args.begin(), {buildPath("tesseragrapher").string(), "convert"});
    return runProgramIn(cwd, args);
}

std::set<std::string> namesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

std::string converted(const fs::path& picture) {
    std::string bytes, why;
    EXPECT_TRUE(ansiPictureOf(picture.string(), {}, bytes, why)) << why;
    return bytes;
}

// A photograph-like RGB picture: noise over gradients, thousands of colours, slow to match.
std::vector<uint8_t> busyPixels(int width, int height, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> rgb;
    rgb.reserve(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                rgb.push_back(uint8_t((x * (c + 1) + y * (3 - c)) / 8 + random() % 64));
    return rgb;
}

// An interlaced PNG of one colour: a small file that is held whole while it is read.
void writeInterlacedPng(const fs::path& path, int width, int height) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    int passes = png_set_interlace_handling(png);
    std::vector<png_byte> row(size_t(width) * 3, 0x60);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < height; ++y)
            png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

class Batch : public ::testing::Test {
  protected:
    TempDir dir;
};

TEST_F(Batch, NamesFollowTheCommandLineWhateverTheJobs) {
    // Each picture's own bytes tell which picture a file came from. The first of each name is
    // the slowest to convert, so that a batch that named in the order pictures finish would
    // give its name to another.
    std::vector<PictureCase> cases = pictureCases();
    writeRgbPng((dir.work / "rose.png").string(), 1920, 1080, busyPixels(1920, 1080, 1));
    writeFile(dir.work / "rose.gif", makeGif(cases[0].gif));
    fs::create_directory(dir.work / "more");
    writeFile(dir.work / "more" / "ROSE.gif", makeGif(cases[1].gif));
    writeRgbPng((dir.work / "tulip.png").string(), 1920, 1080, busyPixels(1920, 1080, 2));
    writeFile(dir.work / "tulip-1.gif", makeGif(cases[2].gif));
    writeFile(dir.work / "tulip.gif", makeGif(cases[3].gif));
    writeFile(dir.work / "daisy.gif", makeGif(cases[4].gif));
    const std::vector<std::string> pictures = {"rose.png",  "daisy.gif",   "rose.gif",
                                               "tulip.png", "tulip-1.gif", "more/ROSE.gif",
                                               "tulip.gif"};
    std::map<std::string, std::string> bytesOf;
    for (const std::string& p : pictures)
        bytesOf[p] = converted(dir.work / p);

    const struct {
        std::vector<std::string> options;
        std::vector<std::pair<std::string, std::string>> wanted; // picture, the file it gives
        const char* why;
    } layouts[] = {
        {{"-d", "o"},
         {{"rose.png", "o/rose.ANS"},
          {"daisy.gif", "o/daisy.ANS"},
          {"rose.gif", "o/rose.AN0"},
          {"tulip.png", "o/tulip.ANS"},
          {"tulip-1.gif", "o/tulip-1.ANS"},
          {"more/ROSE.gif", "o/ROSE.AN1"},
          {"tulip.gif", "o/tulip.AN0"}},
         "one directory: names of any case, from any folder, are one sequence"},
        {{"--to-gif", "-d", "o"},
         {{"rose.png", "o/rose.GIF"},
          {"daisy.gif", "o/daisy.GIF"},
          {"rose.gif", "o/rose-1.GIF"},
          {"tulip.png", "o/tulip.GIF"},
          {"tulip-1.gif", "o/tulip-1.GIF"},
          {"more/ROSE.gif", "o/ROSE-2.GIF"},
          {"tulip.gif", "o/tulip-2.GIF"}},
         "GIFs: tulip-1.gif takes tulip's second name before tulip.gif does"},
        {{"--png"},
         {{"rose.png", "rose.ANS"},
          {"rose.png", "rose.ANS.png"},
          {"daisy.gif", "daisy.ANS"},
          {"daisy.gif", "daisy.ANS.png"},
          {"rose.gif", "rose.AN0"},
          {"rose.gif", "rose.AN0.png"},
          {"tulip.png", "tulip.ANS"},
          {"tulip.png", "tulip.ANS.png"},
          {"tulip-1.gif", "tulip-1.ANS"},
          {"tulip-1.gif", "tulip-1.ANS.png"},
          {"more/ROSE.gif", "more/ROSE.ANS"},
          {"more/ROSE.gif", "more/ROSE.ANS.png"},
          {"tulip.gif", "tulip.AN0"},
          {"tulip.gif", "tulip.AN0.png"}},
         "beside the pictures, each rendering named after its picture too"},
    };
    for (const auto& c : layouts) {
        for (const char* jobs : {"1", "8"}) {
            for (int run = 0; run < 3; ++run) {
                SCOPED_TRACE(std::string(c.why) + ", -j " + jobs + ", run " + std::to_string(run));
                fs::remove_all(dir.work / "o");
                for (const auto& [picture, output] : c.wanted)
                    fs::remove(dir.work / output);
                std::vector<std::string> args = c.options;
                args.insert(args.end(), {"-v", "-j", jobs});
                args.insert(args.end(), pictures.begin(), pictures.end());
                ProgramResult r = convertIn(dir.work, args);
                ASSERT_EQ(r.status, 0) << r.errors;
                std::string lines;
                for (const auto& [picture, output] : c.wanted) {
                    lines += picture + " -> " + output + "\n";
                    if (output.size() > 4 && output.substr(output.size() - 4) == ".ANS") {
                        EXPECT_EQ(readText(dir.work / output), bytesOf[picture]) << output;
                    }
                    EXPECT_TRUE(fs::exists(dir.work / output)) << output;
                }
                EXPECT_EQ(r.output, lines) << "-v names each file after its picture, in order";
            }
        }
    }
}

TEST_F(Batch, AMissingDirectoryIsMadeWithItsParents) {
    writeFile(dir.work / "cat.gif", makeGif(pictureCases()[0].gif));
    std::string expected = converted(dir.work / "cat.gif");
    ProgramResult r = convertIn(dir.work, {"-d", "a/b/c/", "cat.gif"});
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(readText(dir.work / "a" / "b" / "c" / "cat.ANS"), expected);
    ProgramResult again = convertIn(dir.work, {"-d", "a/b/c", "cat.gif"});
    ASSERT_EQ(again.status, 0) << again.errors;
    EXPECT_EQ(namesIn(dir.work / "a" / "b" / "c"), (std::set<std::string>{"cat.ANS", "cat.AN0"}));

    // A file in the way is not a directory, and nothing is converted.
    ProgramResult inTheWay = convertIn(dir.work, {"-d", "cat.gif/sub", "cat.gif"});
    EXPECT_EQ(inTheWay.status, 1);
    EXPECT_EQ(inTheWay.errors, "tesseragrapher: cat.gif/sub: Not a directory\n");
    ProgramResult isFile = convertIn(dir.work, {"-d", "cat.gif", "cat.gif"});
    EXPECT_EQ(isFile.status, 1);
    EXPECT_EQ(isFile.errors, "tesseragrapher: cat.gif: Not a directory\n");
    EXPECT_EQ(namesIn(dir.work), (std::set<std::string>{"cat.gif", "a"}));
}

TEST_F(Batch, NamesNearTheFileSystemsLimitAreWritten) {
    // The output's name is 255 bytes, the most a name may have: the hidden file it is written
    // to first must be shorter than that.
    std::string stem(251, 'n');
    writeFile(dir.work / (stem + ".gif"), makeGif(pictureCases()[0].gif));
    fs::create_directory(dir.work / "o");
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, std::vector<std::string>{"-d", "o"}}) {
        std::vector<std::string> args = options;
        args.push_back(stem + ".gif");
        ProgramResult r = convertIn(dir.work, args);
        EXPECT_EQ(r.status, 0) << r.errors;
    }
    EXPECT_TRUE(fs::exists(dir.work / (stem + ".ANS")));
    EXPECT_EQ(namesIn(dir.work / "o"), std::set<std::string>{stem + ".ANS"});
}

TEST_F(Batch, NamesPastTheFileSystemsLimitAreRefusedBeforeAnythingIsRead) {
    // A name of 255 bytes is the most: each case's output would have a longer one. The picture
    // refused before it is read is cut short, which a reading would say instead.
    const std::string cut = "GIF89a\x10\x00";
    const std::string stem(251, 'n'), cutStem(251, 'c'), ansi(251, 'a');
    writeFile(dir.work / (cutStem + ".gif"), cut);
    writeFile(dir.work / (stem + ".gif"), makeGif(pictureCases()[0].gif));
    writeFile(dir.work / (stem + ".GIF"), "taken");
    writeFile(dir.work / (ansi + ".ANS"), "an ANSI picture");
    const std::set<std::string> before = namesIn(dir.work);
    const struct {
        const char* why;
        std::vector<std::string> args;
        std::string errors;
    } cases[] = {
        {"a picture whose rendering's name would be too long",
         {"convert", "--png", cutStem + ".gif"},
         "tesseragrapher: " + cutStem + ".gif: " + cutStem +
             ".ANS.png would be a name of 259 bytes, and names here have at most 255\n"},
        {"a GIF whose first name is taken, and its next ones too long",
         {"convert", "--to-gif", stem + ".gif"},
         "tesseragrapher: " + stem +
             ".gif: the only name for this picture that fits here (.GIF) is taken\n"},
        {"render's name beside its picture",
         {"render", ansi + ".ANS"},
         "tesseragrapher: " + ansi + ".ANS: " + ansi +
             ".ANS.png would be a name of 259 bytes, and names here have at most 255: give "
             "'--output=FILE'\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), buildPath("tesseragrapher").string());
        ProgramResult r = runProgramIn(dir.work, args);
        EXPECT_EQ(r.status, 1) << c.why;
        EXPECT_EQ(r.errors, c.errors) << c.why;
        EXPECT_EQ(namesIn(dir.work), before) << c.why << ": nothing is written";
    }
}

// The processes a process has started and not yet lost.
std::vector<pid_t> childrenOf(pid_t parent) {
    std::ifstream list("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                       "/children");
    std::vector<pid_t> children;
    for (pid_t pid; list >> pid;)
        children.push_back(pid);
    return children;
}

TEST_F(Batch, WorkersEndWithTheirBatchAndLeaveNothingHalfWritten) {
    // A batch long enough to be cut short: the same busy photograph under many names.
    writeRgbPng((dir.work / "photo.png").string(), 1920, 1080, busyPixels(1920, 1080, 3));
    const std::string expected = converted(dir.work / "photo.png");
    const int count = 400;
    std::vector<std::string> argv = {
        buildPath("tesseragrapher").string(), "convert", "-j", "8", "-d", "o"};
    for (int i = 0; i < count; ++i) {
        std::string name = "p" + std::to_string(i) + ".png";
        fs::create_symlink("photo.png", dir.work / name);
        argv.push_back(name);
    }
    const struct {
        int signal;
        bool tellsHowFar; // a signal the parent can catch
    } signals[] = {{SIGINT, true}, {SIGTERM, true}, {SIGKILL, false}};
    for (const auto& s : signals) {
        SCOPED_TRACE(strsignal(s.signal));
        fs::remove_all(dir.work / "o");
        fs::path out = dir.out / "out.txt", err = dir.out / "err.txt";
        // Whoever runs the tests may have started them with SIGINT ignored, as a shell starts
        // a job in the background; the batch keeps a signal that was ignored from its start.
        ChildSetup defaultSignals = [] {
            for (int s : {SIGINT, SIGTERM})
                std::signal(s, SIG_DFL);
        };
        StartedProgram batch{startProgram(argv, dir.work, {}, out, err, defaultSignals)};
        auto outputs = [&] {
            std::error_code error;
            size_t n = 0;
            for (const auto& e : fs::directory_iterator(dir.work / "o", error)) {
                (void)e;
                ++n;
            }
            return n;
        };
        ASSERT_TRUE(waitUntil([&] { return outputs() >= 8; }, 60000, 5));
        std::vector<pid_t> workers = childrenOf(batch.pid);
        ASSERT_EQ(workers.size(), 8u);
        ASSERT_EQ(::kill(batch.pid, s.signal), 0);
        EXPECT_EQ(waitForExit(batch.pid, 10000), 128 + s.signal);
        batch.pid = -1;
        EXPECT_TRUE(waitUntil(
            [&] {
                return std::all_of(workers.begin(), workers.end(),
                                   [](pid_t w) { return processEnded(w); });
            },
            10000, 5))
            << "the workers end with the batch";
        std::set<std::string> names = namesIn(dir.work / "o");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(namesIn(dir.work / "o"), names) << "nothing is written after the batch";
        EXPECT_LT(names.size(), size_t(count)) << "the batch was cut short";
        for (const std::string& name : names) {
            EXPECT_NE(name[0], '.') << "a hidden file is left: " << name;
            EXPECT_EQ(readText(dir.work / "o" / name), expected) << name;
        }
        std::string errors = readText(err);
        if (s.tellsHowFar)
            EXPECT_EQ(errors, "tesseragrapher: interrupted: " + std::to_string(names.size()) +
                                  " of " + std::to_string(count) + " pictures converted\n");
        else
            EXPECT_EQ(errors, "");
    }
}

TEST_F(Batch, AWorkerThatDiesTakesOnlyItsPictureWithIt) {
    // Ended at once, as a fault in a reader's library would end it (SIGKILL, which the address
    // sanitizer cannot catch as it catches SIGSEGV): the batch goes on with a new worker.
    writeRgbPng((dir.work / "photo.png").string(), 1920, 1080, busyPixels(1920, 1080, 4));
    const std::string expected = converted(dir.work / "photo.png");
    // Enough pictures that the batch is still busy when its first outputs are seen: with fewer, a
    // fast reader could end the batch before the kill lands.
    const int count = 240;
    std::vector<std::string> argv = {buildPath("tesseragrapher").string(), "convert", "-j", "4"};
    for (int i = 0; i < count; ++i) {
        std::string name = "p" + std::to_string(i) + ".png";
        fs::create_symlink("photo.png", dir.work / name);
        argv.push_back(name);
    }
    fs::path out = dir.out / "out.txt", err = dir.out / "err.txt";
    StartedProgram batch{startProgram(argv, dir.work, {}, out, err)};
    ASSERT_TRUE(waitUntil([&] { return fs::exists(dir.work / "p3.ANS"); }, 60000, 5));
    std::vector<pid_t> workers = childrenOf(batch.pid);
    ASSERT_FALSE(workers.empty());
    ASSERT_EQ(::kill(workers[0], SIGKILL), 0);
    EXPECT_EQ(waitForExit(batch.pid, 60000), 1);
    batch.pid = -1;
    std::string errors = readText(err);
    const std::string prefix = "tesseragrapher: p", suffix = ".png: stopped by signal 9\n";
    ASSERT_EQ(errors.rfind(prefix, 0), 0u) << errors;
    ASSERT_GE(errors.size(), prefix.size() + suffix.size());
    ASSERT_EQ(errors.substr(errors.size() - suffix.size()), suffix) << errors;
    std::string lost = errors.substr(prefix.size(), errors.size() - prefix.size() - suffix.size());
    for (int i = 0; i < count; ++i) {
        fs::path written = dir.work / ("p" + std::to_string(i) + ".ANS");
        if (std::to_string(i) == lost)
            EXPECT_FALSE(fs::exists(written)) << written;
        else
            EXPECT_EQ(readText(written), expected) << written;
    }
    for (const std::string& name : namesIn(dir.work))
        EXPECT_NE(name[0], '.') << "a hidden file is left: " << name;
}

TEST_F(Batch, TheFolderOfOutputsIsTheOneOpenedAtTheStart) {
    // Mid-batch the folder is renamed away and a link to another takes its name: the outputs
    // go on into the folder the batch opened, and none through the link.
    writeRgbPng((dir.work / "photo.png").string(), 640, 400, busyPixels(640, 400, 5));
    const int count = 200;
    std::vector<std::string> argv = {
        buildPath("tesseragrapher").string(), "convert", "-j", "2", "-d", "o"};
    for (int i = 0; i < count; ++i) {
        std::string name = "p" + std::to_string(i) + ".png";
        fs::create_symlink("photo.png", dir.work / name);
        argv.push_back(name);
    }
    fs::create_directory(dir.work / "elsewhere");
    fs::path out = dir.out / "out.txt", err = dir.out / "err.txt";
    StartedProgram batch{startProgram(argv, dir.work, {}, out, err)};
    auto written = [&](const fs::path& folder) {
        size_t n = 0;
        for (const std::string& name : namesIn(folder))
            n += name.ends_with(".ANS");
        return n;
    };
    ASSERT_TRUE(waitUntil(
        [&] { return fs::exists(dir.work / "o") && written(dir.work / "o") >= 4; }, 60000, 5));
    fs::rename(dir.work / "o", dir.work / "moved");
    fs::create_directory_symlink("elsewhere", dir.work / "o");
    EXPECT_EQ(waitForExit(batch.pid, 120000), 0) << readText(err);
    batch.pid = -1;
    EXPECT_EQ(namesIn(dir.work / "elsewhere"), std::set<std::string>{});
    EXPECT_EQ(written(dir.work / "moved"), size_t(count));
}

// The hidden files being written in `dir` (ground/safe_file.h names them .tg and six letters).
std::vector<std::string> hiddenIn(const fs::path& dir) {
    std::vector<std::string> hidden;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir, error))
        if (entry.path().filename().string().rfind(".tg", 0) == 0)
            hidden.push_back(entry.path().filename().string());
    return hidden;
}

TEST_F(Batch, WhatAKilledWorkerWasWritingIsRemoved) {
    // The workers are frozen at a moment one of them is writing, and killed there (SIGKILL,
    // which no handler of theirs sees): the parent removes what they were writing. Each
    // picture's PNG is written row by row, so that there is a file being written most of the
    // time.
    const int count = 200;
    std::vector<std::string> argv = {
        buildPath("tesseragrapher").string(), "convert", "--png", "-j", "2", "-d", "o"};
    writeFile(dir.work / "cat.gif", makeGif(pictureCases()[0].gif));
    for (int i = 0; i < count; ++i) {
        std::string name = "p" + std::to_string(i) + ".gif";
        fs::create_symlink("cat.gif", dir.work / name);
        argv.push_back(name);
    }
    fs::path out = dir.out / "out.txt", err = dir.out / "err.txt";
    StartedProgram batch{startProgram(argv, dir.work, {}, out, err)};
    int killedWriting = 0;
    while (killedWriting < 3 && !processEnded(batch.pid)) {
        if (hiddenIn(dir.work / "o").empty())
            continue;
        std::vector<pid_t> workers = childrenOf(batch.pid);
        for (pid_t w : workers)
            ::kill(w, SIGSTOP);
        bool writing = !hiddenIn(dir.work / "o").empty();
        for (pid_t w : workers)
            ::kill(w, writing ? SIGKILL : SIGCONT);
        killedWriting += writing;
    }
    EXPECT_EQ(waitForExit(batch.pid, 120000), 1);
    batch.pid = -1;
    ASSERT_GT(killedWriting, 0) << "the batch ended before a worker was caught writing";
    EXPECT_EQ(hiddenIn(dir.work / "o"), std::vector<std::string>{});
    // Each picture is there with its rendering, or neither is.
    for (const std::string& name : namesIn(dir.work / "o")) {
        bool rendering = name.ends_with(".png");
        std::string other = rendering ? name.substr(0, name.size() - 4) : name + ".png";
        EXPECT_TRUE(fs::exists(dir.work / "o" / other)) << name << " without " << other;
    }
}

// Under the address sanitizer an allocation over the limit ends the process unless it is told
// to fail as the C library's does; a build without it ignores the setting.
ProgramResult convertWithinLimits(const fs::path& cwd, std::vector<std::string> args) {
    args.insert(args.begin(), {buildPath("tesseragrapher").string(), "convert"});
    const char* before = std::getenv("ASAN_OPTIONS");
    std::string options = std::string(before != nullptr ? before : "");
    options += (options.empty() ? "" : ":") + std::string("allocator_may_return_null=1");
    return runProgramWithin(cwd, args, {{"ASAN_OPTIONS", options}}, 120000);
}

TEST_F(Batch, APictureBeyondItsShareOfMemoryFailsAndTheRestGoOn) {
    // Held whole, 4000 x 4000 RGB takes 48 MB: more than a budget of 16 MB allows.
    writeInterlacedPng(dir.work / "large.png", 4000, 4000);
    std::vector<PictureCase> cases = pictureCases();
    writeFile(dir.work / "a.gif", makeGif(cases[0].gif));
    writeFile(dir.work / "b.gif", makeGif(cases[1].gif));
    ProgramResult whole = convertIn(dir.work, {"-o", "large.ans", "large.png"});
    ASSERT_EQ(whole.status, 0) << "the picture itself is one the readers take: " << whole.errors;

    for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(std::string("-j ") + jobs);
        for (const char* name : {"a.ANS", "b.ANS"})
            fs::remove(dir.work / name);
        ProgramResult r = convertWithinLimits(
            dir.work, {"--memory=16M", "-j", jobs, "a.gif", "large.png", "b.gif"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.errors, "tesseragrapher: large.png: picture too large\n");
        EXPECT_EQ(readText(dir.work / "a.ANS"), converted(dir.work / "a.gif"));
        EXPECT_EQ(readText(dir.work / "b.ANS"), converted(dir.work / "b.gif"));
        EXPECT_FALSE(fs::exists(dir.work / "large.ANS"));
    }
    ProgramResult alone = convertWithinLimits(dir.work, {"--memory", "16m", "large.png"});
    EXPECT_EQ(alone.status, 1);
    EXPECT_EQ(alone.errors, "tesseragrapher: large.png: picture too large\n");
    for (const std::string& name : namesIn(dir.work))
        EXPECT_NE(name[0], '.') << "a hidden file is left: " << name;

    for (const char* size : {"15M", "1x", "", "-1G", "99999999999T"}) {
        ProgramResult bad = convertIn(dir.work, {"--memory", size, "a.gif"});
        EXPECT_EQ(bad.status, 2) << size;
        EXPECT_EQ(bad.errors.rfind(std::string("tesseragrapher convert: invalid argument '") +
                                       size + "' for '--memory'",
                                   0),
                  0u)
            << bad.errors;
    }
}

} // namespace

namespace {

// How a budget is shared, as docs/command-line.md says: the jobs asked for (no more than the
// pictures), each its share, and fewer jobs where a share would be less than a picture may need
// (256 MB), down to one job with the whole budget.
TEST(BatchPlan, JobsAreFewerWhereTheirShareWouldBeTooSmall) {
    constexpr uint64_t megabyte = uint64_t(1) << 20;
    const struct {
        const char* why;
        uint64_t memory;
        int jobs, pictures;
        BatchPlan wanted;
    } cases[] = {
        {"a budget large enough: every job asked for, each its share",
         16384 * megabyte,
         8,
         20,
         {8, 2048 * megabyte}},
        {"no more jobs than pictures, which share the whole budget",
         3072 * megabyte,
         8,
         3,
         {3, 1024 * megabyte}},
        {"8 shares of 1 GB would be less than 256 MB: 4 jobs",
         1024 * megabyte,
         8,
         20,
         {4, 256 * megabyte}},
        {"a share between two pictures' needs: the jobs it holds whole",
         600 * megabyte,
         8,
         20,
         {2, 300 * megabyte}},
        {"less than one picture may need: one job, the whole budget",
         16 * megabyte,
         8,
         20,
         {1, 16 * megabyte}},
    };
    for (const auto& c : cases) {
        Options options;
        options.memory = c.memory;
        options.jobs = c.jobs;
        options.pictures.assign(size_t(c.pictures), "a.gif");
        BatchPlan plan = planBatch(options);
        EXPECT_EQ(plan.jobs, c.wanted.jobs) << c.why;
        EXPECT_EQ(plan.memoryEach, c.wanted.memoryEach) << c.why;
    }
    // Without --memory, a batch's budget is half the machine's memory (as /proc/meminfo gives
    // it), or of the control group's limit where that is less, shared the same way; a single
    // picture in this process is left to its readers' own limits.
    uint64_t machine = 0;
    std::ifstream meminfo("/proc/meminfo");
    for (std::string key; meminfo >> key;) {
        if (key == "MemTotal:") {
            meminfo >> machine;
            machine *= 1024;
            break;
        }
    }
    ASSERT_GT(machine, 0u);
    std::ifstream self("/proc/self/cgroup");
    for (std::string line; std::getline(self, line);) {
        uint64_t limit = 0;
        if (line.rfind("0::", 0) == 0 &&
            (std::ifstream("/sys/fs/cgroup" + line.substr(3) + "/memory.max") >> limit))
            machine = std::min(machine, limit);
    }
    Options options;
    options.jobs = 1;
    options.pictures = {"a.gif", "b.gif"};
    EXPECT_EQ(planBatch(options).memoryEach, std::max(machine / 2, 16 * megabyte));
    options.pictures = {"a.gif"};
    EXPECT_EQ(planBatch(options).memoryEach, 0u);
}

} // namespace
