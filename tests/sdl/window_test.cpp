// The window host end to end: the real program in a real X server (Xvfb), typed at with
// xdotool, its window compared pixel for pixel with the headless host's pictures of the same
// moments; closing (during a decode too), the screenshot key, and a start with no display at
// all.
#include "ground/png.h"
#include "tests/support/flat_gif.h"
#include "tests/support/support.h"
#include "tests/support/x_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int startMs = 15000;
constexpr int settleMs = 10000;
const char* const pictures[] = {"bigintl.gif", "car.gif", "clears.gif", "colors.gif"};

fs::path failureDir() {
    return fs::path(TG_BUILD_DIR) / "sdl-window-test";
}

void copyPictures(const fs::path& into) {
    for (const char* name : pictures)
        fs::copy_file(testdataPath(name), into / name);
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        display = std::make_unique<VirtualDisplay>(screenWidth, screenHeight);
        if (!display->running())
            GTEST_SKIP() << "no X server for the window test: " << display->why();
        copyPictures(dir.work);
    }
    void TearDown() override {
        if (program > 0 && waitForExit(program, 0) < 0)
            stopProgram(program);
    }

    // Starts the window program on the private display and waits for its window.
    void startWindow(ChildSetup setup = nullptr) {
        std::vector<EnvChange> env = {{"DISPLAY", display->name()},
                                      {"WAYLAND_DISPLAY", std::nullopt},
                                      {"SDL_VIDEODRIVER", std::nullopt}};
        program = startProgram({buildPath("tesseragrapher").string()}, dir.work, env,
                               dir.out / "window.out", dir.out / "window.err", setup);
        window = windowOf(display->connection(), program, startMs);
        ASSERT_NE(window, 0u) << "the program opened no window; its errors: "
                              << readText(dir.out / "window.err");
        focusWindow(display->connection(), window);
    }

    // Waits until the title holds `part`; the last title seen otherwise.
    std::string waitForTitle(const std::string& part) {
        std::string title;
        waitUntil(
            [&] {
                title = windowTitle(display->connection(), window);
                return title.find(part) != std::string::npos;
            },
            settleMs, 20);
        return title;
    }

    // The program has ended: the window keeps its last screen, and the title says so, until a
    // key; then the process ends with the program's status.
    void expectEndedThenClosedByAKey(int status) {
        std::string title = waitForTitle("press a key");
        std::string ended = status == 0 ? "the program has ended" : "stopped on a failure";
        EXPECT_NE(title.find(ended), std::string::npos) << "title: " << title;
        EXPECT_NE(title.find("press a key or close the window"), std::string::npos)
            << "title: " << title;
        EXPECT_EQ(waitForExit(program, 300), -1) << "the window closed without a key";
        act({"key", "space"});
        EXPECT_EQ(waitForExit(program, settleMs), status) << readText(dir.out / "window.err");
    }

    void act(const std::vector<std::string>& arguments) {
        ASSERT_TRUE(xdotool(*display, arguments)) << "xdotool failed";
    }

    // Waits until the window shows `expected` (its cursor blinks, so it is on at some
    // moment); on a mismatch the two pictures are left in the build tree.
    void expectWindowShows(const DisplayImage& expected, const std::string& moment,
                           PictureArea area = {}) {
        WindowPicture picture;
        bool captured = false;
        size_t differ = 0;
        int litOutside = 0;
        auto seen = std::make_unique<DisplayImage>();
        bool shown = waitUntil(
            [&] {
                captured = captureWindow(display->connection(), window, picture);
                if (!captured)
                    return false;
                differ = differingPixels(picture, area, expected);
                sampleToDisplay(picture, area, *seen, litOutside);
                return differ == 0 && litOutside == 0;
            },
            settleMs, 20);
        if (shown)
            return;
        ASSERT_TRUE(captured) << "no picture of the window at " << moment;
        EXPECT_EQ(litOutside, 0) << "at " << moment << ", pixels beside the picture are lit";
        if (differ == 0)
            return;
        fs::create_directories(failureDir());
        std::string why;
        writePng((failureDir() / (moment + ".window.png")).string(), displayWidth, displayHeight,
                 seen->data(), why);
        writePng((failureDir() / (moment + ".headless.png")).string(), displayWidth, displayHeight,
                 expected.data(), why);
        ADD_FAILURE() << "at " << moment << " the window differs from the headless picture in "
                      << differ << " pixels; both are in " << failureDir();
    }

    TempDir dir;
    int screenWidth = 1024, screenHeight = 768;
    std::unique_ptr<VirtualDisplay> display;
    pid_t program = -1;
    Window window = 0;
};

// One moment of the run: what xdotool does ("%w" stands for the window), the same input as
// headless script lines, and the video mode the screen is then in.
struct Moment {
    const char* name;
    std::vector<std::vector<std::string>> actions;
    const char* script;
    VideoMode mode = VideoMode::text80x25;
};

class MomentsTest : public WindowTest {
  protected:
    // Runs the moments in the headless host, then in the window, comparing the window with
    // the headless picture after each; `end` then ends both runs with status 0.
    void expectMoments(const std::vector<Moment>& moments, const std::vector<std::string>& end,
                       const std::string& endScript) {
        std::string script;
        for (const Moment& m : moments) {
            fs::path at = dir.out / m.name;
            script += std::string(m.script) + "shot " + at.string() + ".png\ndump " + at.string() +
                      ".dump\n";
        }
        TempDir headlessDir;
        copyPictures(headlessDir.work);
        HeadlessRun reference = runHeadless(headlessDir, script + endScript);
        ASSERT_EQ(reference.status, 0) << reference.errors;
        for (const Moment& m : moments) {
            std::vector<uint8_t> dump = readBytes(dir.out / (std::string(m.name) + ".dump"));
            ASSERT_FALSE(dump.empty()) << "the headless run never reached " << m.name;
            ASSERT_EQ(dump[0], uint8_t(m.mode)) << "the headless screen at " << m.name;
        }

        startWindow();
        for (const Moment& m : moments) {
            for (std::vector<std::string> action : m.actions) {
                for (std::string& word : action) {
                    if (word == "%w")
                        word = std::to_string(window);
                }
                act(action);
            }
            auto expected = std::make_unique<DisplayImage>();
            ASSERT_TRUE(readDisplayPng(dir.out / (std::string(m.name) + ".png"), *expected));
            expectWindowShows(*expected, m.name);
        }
        act(end);
        expectEndedThenClosedByAKey(0);
    }
};

TEST_F(MomentsTest, ShowsWhatTheHeadlessHostShowsFromTitleThroughThePrompt) {
    expectMoments(
        {
            {"title", {}, ""},
            {"prompt", {{"key", "Return"}}, "key Enter\n"},
            {"listing", {{"type", "c*"}, {"key", "Return"}}, "text c*\nkey Enter\n"},
            {"not-found", {{"type", "NoSuch"}, {"key", "KP_Enter"}}, "text NoSuch\nkey Enter\n"},
            // Extended keys give the line nothing; Backspace deletes, Shift types capitals.
            {"editing",
             {{"type", "cax"}, {"key", "BackSpace", "Up", "F1", "KP_Left"}, {"type", "R"}},
             "text cax\nkey Backspace\nkey Up\nkey F1\nkey Left\ntext R\n"},
            {"cleared-and-listed",
             {{"key", "Escape"}, {"type", "--delay", "0", "?"}, {"key", "Return"}},
             "key Esc\ntext ?\nkey Enter\n"},
        },
        {"key", "Return"}, "key Enter\n"); // an empty name ends the program
}

// The driver's pointer, drawn by the host over the picture, sits where the mouse points: window
// (100, 120) of the 640 x 480 picture shows display pixel (100, 100), driver (100, 50). The
// arrows move it through the driver (service 4), and the mouse goes on from there.
TEST_F(MomentsTest, ShowsWhatTheHeadlessHostShowsInTheOverviewAndThePreview) {
    constexpr VideoMode colour = VideoMode::colour320x200;
    expectMoments(
        {
            {"overview",
             {{"key", "Return"}, {"type", "bigintl"}, {"key", "Return"}},
             "key Enter\ntext bigintl\nkey Enter\n",
             colour},
            {"pointer-moved",
             {{"mousemove", "--window", "%w", "100", "120"}},
             "mouse 100 50\n",
             colour},
            // Pressed and released at once, faster than any pass of the program: the program
            // still sees the button down once.
            {"preview",
             {{"mousedown", "1", "mouseup", "1"}},
             "mouse 100 50 left\nidle 1\nmouse 100 50\n",
             colour},
            {"overview-again", {{"key", "Escape"}}, "key Esc\n", colour},
            {"matched-colours", {{"key", "F5"}}, "key F5\n", colour},
            {"pointer-by-arrows",
             {{"key", "Up", "Up", "Left"}},
             "key Up\nkey Up\nkey Left\n",
             colour},
            // The arrows put the system's pointer at the window's (98, 115), under the
            // driver's (98, 48); the mouse moves on from there by 16 to the right.
            {"pointer-moved-on",
             {{"mousemove_relative", "--", "16", "0"}},
             "mouse 114 48\n",
             colour},
        },
        {"key", "Escape", "Return"}, "key Esc\nkey Enter\n");
}

// On a 1600 x 1200 screen the window opens at twice 640 x 480. Resized, it keeps the picture
// at 4:3: at a whole multiple of 640 x 480 when there is room (centred, black beside it),
// else as large as fits.
class ResizedWindowTest : public WindowTest {
  protected:
    void SetUp() override {
        screenWidth = 1600, screenHeight = 1200;
        WindowTest::SetUp();
    }
};

TEST_F(ResizedWindowTest, KeepsThePictureAtFourToThree) {
    TempDir headlessDir;
    HeadlessRun reference =
        runHeadless(headlessDir, "key Enter\ntext abc\nshot " + (dir.out / "prompt.png").string() +
                                     "\nkey Ctrl+C\n");
    ASSERT_EQ(reference.status, 0) << reference.errors;
    auto expected = std::make_unique<DisplayImage>();
    ASSERT_TRUE(readDisplayPng(dir.out / "prompt.png", *expected));

    startWindow();
    act({"key", "Return"});
    act({"type", "abc"});
    expectWindowShows(*expected, "opened", {0, 0, 1280, 960});
    const struct {
        int width, height;
        PictureArea area;
    } sizes[] = {
        {800, 480, {80, 0, 640, 480}},      {1400, 1000, {60, 20, 1280, 960}},
        {1000, 1000, {180, 260, 640, 480}}, {480, 480, {0, 60, 480, 360}},
        {640, 480, {0, 0, 640, 480}},
    };
    for (const auto& size : sizes) {
        ASSERT_TRUE(resizeWindow(display->connection(), window, size.width, size.height));
        expectWindowShows(*expected, std::to_string(size.width) + "x" + std::to_string(size.height),
                          size.area);
    }
    act({"key", "ctrl+c"});
    expectEndedThenClosedByAKey(0);
}

TEST_F(WindowTest, KeysTypedFasterThanTheProgramPollsKeepTheirOrder) {
    std::string name = "abcdefghijklmnopqrstuvwxyz0123456789";
    TempDir headlessDir;
    HeadlessRun reference =
        runHeadless(headlessDir, "key Enter\ntext " + name + "\nshot " +
                                     (dir.out / "typed.png").string() + "\nkey Ctrl+C\n");
    ASSERT_EQ(reference.status, 0) << reference.errors;

    startWindow();
    act({"key", "--delay", "0", "Return"});
    act({"type", "--delay", "0", name});
    auto expected = std::make_unique<DisplayImage>();
    ASSERT_TRUE(readDisplayPng(dir.out / "typed.png", *expected));
    expectWindowShows(*expected, "typed");
    act({"key", "ctrl+c"}); // "*Break*", a regular end
    expectEndedThenClosedByAKey(0);
}

TEST_F(WindowTest, ClosingTheWindowEndsTheProgramWithStatusZero) {
    startWindow();
    act({"key", "Return"});
    askToClose(display->connection(), window);
    EXPECT_EQ(waitForExit(program, settleMs), 0) << readText(dir.out / "window.err");
}

// The largest picture a GIF holds takes the decoder half a minute or so; the window still
// answers, and closing it ends the program at once with its status and the decoder with it.
TEST_F(WindowTest, ClosingTheWindowDuringALongDecodeEndsTheProgramAndTheDecoder) {
    writeFile(dir.work / "HUGE.GIF", makeFlatGif(65535, 65535, 1));
    startWindow();
    act({"key", "Return"});
    act({"type", "HUGE"});
    act({"key", "Return"});
    pid_t decoder = waitForChildNamed(program, "readgif", startMs);
    ASSERT_GT(decoder, 0) << "no decoder started; the program's errors: "
                          << readText(dir.out / "window.err");
    askToClose(display->connection(), window);
    EXPECT_EQ(waitForExit(program, settleMs), 0) << readText(dir.out / "window.err");
    EXPECT_TRUE(processEnded(decoder)) << "the decoder outlived the program";
}

TEST_F(WindowTest, ScreenshotKeyWritesTheDisplayUnderAFreeName) {
    TempDir headlessDir;
    copyPictures(headlessDir.work);
    HeadlessRun reference = runHeadless(
        headlessDir, "key Enter\nshot " + (dir.out / "prompt.png").string() + "\nkey Enter\n");
    ASSERT_EQ(reference.status, 0) << reference.errors;
    writeFile(dir.work / "SHOT0001.PNG", "not a picture, and not to be replaced");
    writeFile(dir.work / "shot0002.png", "the same name to DOS");

    startWindow();
    act({"key", "Return"});
    auto expected = std::make_unique<DisplayImage>();
    ASSERT_TRUE(readDisplayPng(dir.out / "prompt.png", *expected));
    expectWindowShows(*expected, "before-shot");
    act({"key", "F12"});
    fs::path shot = dir.work / "SHOT0003.PNG";
    auto saved = std::make_unique<DisplayImage>();
    waitUntil([&] { return readDisplayPng(shot, *saved); }, settleMs, 20);
    EXPECT_TRUE(*saved == *expected) << "the screenshot is not the display";
    EXPECT_EQ(readText(dir.work / "SHOT0001.PNG"), "not a picture, and not to be replaced");
    EXPECT_EQ(readText(dir.work / "shot0002.png"), "the same name to DOS");
    // The key is the host's: the screen is as it was.
    expectWindowShows(*expected, "after-shot");
}

// Every end of the program leaves its last screen in the window until a key: the screen the
// headless host has at the same end, whatever the program drew last.
struct EndCase {
    const char* name;
    std::vector<std::vector<std::string>> actions;
    const char* script;
    int status = 0;
    const char* ended = "the program has ended";
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class EndTest : public WindowTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndTest, TheLastScreenStaysUntilAKey) {
    const EndCase& c = GetParam();
    TempDir headlessDir;
    copyPictures(headlessDir.work);
    for (const fs::path& work : {dir.work, headlessDir.work}) {
        // The header check refuses a file that is no GIF; one that cannot be opened at all
        // is a failed platform operation.
        writeFile(work / "NOTGIF.GIF", "this is no picture at all, only text");
        writeFile(work / "LOCKED.GIF", "GIF89a, not to be read");
        fs::permissions(work / "LOCKED.GIF", fs::perms::none);
    }
    if (c.status != 0 &&
        runProgramIn(dir.work, {"/bin/cat", "LOCKED.GIF"}, withoutOverridingFileModes).status == 0)
        GTEST_SKIP() << "a file of mode 000 can still be read here (root keeps its rights)";
    fs::path ending = dir.out / "ending.png";
    HeadlessRun reference = runHeadless(headlessDir, c.script, {"--end-shot", ending.string()},
                                        withoutOverridingFileModes);
    ASSERT_EQ(reference.status, c.status) << reference.errors;
    auto expected = std::make_unique<DisplayImage>();
    ASSERT_TRUE(readDisplayPng(ending, *expected));

    startWindow(withoutOverridingFileModes);
    for (const std::vector<std::string>& action : c.actions)
        act(action);
    std::string title = waitForTitle("press a key");
    EXPECT_NE(title.find(std::string(c.ended) + ": press a key or close the window"),
              std::string::npos)
        << "title: " << title;
    // Well after the end the window still shows the last screen.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    expectWindowShows(*expected, std::string(c.name) + "-kept");
    EXPECT_EQ(waitForExit(program, 0), -1) << "the program ended without a key";
    act({"key", "x"});
    EXPECT_EQ(waitForExit(program, settleMs), c.status) << readText(dir.out / "window.err");
    if (std::string_view(c.ended).find("--to-gif") != std::string_view::npos) {
        EXPECT_NE(readText(dir.out / "window.err").find("tesseragrapher: " + std::string(c.ended)),
                  std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, EndTest,
    ::testing::Values(
        // The title, and standard error, say how to make a picture the program opens.
        EndCase{"RefusedPicture",
                {{"key", "Return"}, {"type", "NOTGIF"}, {"key", "Return"}},
                "key Enter\ntext NOTGIF\nkey Enter\n",
                0,
                "NOTGIF.GIF is not a GIF the program opens; to make one: tesseragrapher convert "
                "--to-gif -v NOTGIF.GIF"},
        EndCase{"ClosingScreen", {{"key", "Return"}, {"key", "Return"}}, "key Enter\nkey Enter\n"},
        EndCase{"Failure",
                {{"key", "Return"}, {"type", "LOCKED"}, {"key", "Return"}},
                "key Enter\ntext LOCKED\nkey Enter\n",
                255,
                "the program stopped on a failure"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, TheTitleNamesEachFileSavedAndTheScreenIsTheProgramsOwn) {
    TempDir headlessDir;
    copyPictures(headlessDir.work);
    fs::path after = dir.out / "after-save.png";
    HeadlessRun reference =
        runHeadless(headlessDir, "key Enter\ntext bigintl\nkey Enter\nkey F1\nkey F4\nshot " +
                                     after.string() + "\nkey Esc\nkey Esc\nkey Enter\n");
    ASSERT_EQ(reference.status, 0) << reference.errors;
    auto expected = std::make_unique<DisplayImage>();
    ASSERT_TRUE(readDisplayPng(after, *expected));

    startWindow();
    act({"key", "Return"});
    act({"type", "bigintl"});
    act({"key", "Return", "F1", "F4"});
    std::string title = waitForTitle("saved");
    EXPECT_EQ(title, "TESSERAGRAPHER - saved bigintl.ANS, 79 x 50");
    expectWindowShows(*expected, "after-save");
    // The 80 x 25 layout: F2, then the save.
    act({"key", "F2", "F4"});
    title = waitForTitle(".AN0");
    EXPECT_EQ(title, "TESSERAGRAPHER - saved bigintl.AN0, 79 x 25");
    EXPECT_TRUE(fs::exists(dir.work / "bigintl.ANS") && fs::exists(dir.work / "bigintl.AN0"));
    act({"key", "Escape", "Escape", "Return"});
    expectEndedThenClosedByAKey(0);
}

// With no display and no terminal (standard input is no terminal here) there is nothing to show
// the program on: it does not start, and says so with the cause and what to do instead. (A PC
// without the adapter is the headless host's --no-vga, which shows the program's own message.)
struct NoDisplayCase {
    const char* name;
    std::vector<EnvChange> env;
    std::vector<std::string> arguments;
    const char* cause;
};

void PrintTo(const NoDisplayCase& c, std::ostream* os) {
    *os << c.name;
}

class NoDisplayTest : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplayTest, SaysThereIsNothingToRunOnAndWhatToDoInstead) {
    TempDir dir;
    std::vector<EnvChange> env = {{"DISPLAY", std::nullopt},
                                  {"WAYLAND_DISPLAY", std::nullopt},
                                  {"XDG_RUNTIME_DIR", std::nullopt},
                                  {"SDL_VIDEODRIVER", std::nullopt}};
    env.insert(env.end(), GetParam().env.begin(), GetParam().env.end());
    std::vector<std::string> argv = {buildPath("tesseragrapher").string()};
    argv.insert(argv.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    ProgramResult run = runProgramWithin(dir.work, argv, env, settleMs);
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_EQ(run.output, "") << "the program did not start";
    EXPECT_EQ(run.errors.rfind("tesseragrapher: ", 0), 0u) << run.errors;
    EXPECT_NE(run.errors.find(GetParam().cause), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("tesseragrapher convert PICTURE"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("DISPLAY"), std::string::npos) << run.errors;
    EXPECT_EQ(namesIn(dir.work), std::set<std::string>{}) << "nothing written";
}

INSTANTIATE_TEST_SUITE_P(
    Starts, NoDisplayTest,
    ::testing::Values(
        NoDisplayCase{"Unset",
                      {},
                      {},
                      "there is no display or terminal to run on: no display: DISPLAY and "
                      "WAYLAND_DISPLAY unset, and standard input is not a terminal"},
        // SDL falls back on its offscreen driver here; that shows nobody anything.
        NoDisplayCase{"Unreachable", {{"DISPLAY", ":987"}}, {}, "DISPLAY \":987\""},
        NoDisplayCase{"TerminalAskedFor",
                      {{"DISPLAY", ":987"}},
                      {"--host=terminal"},
                      "there is no terminal to run in: standard input is not a terminal"},
        NoDisplayCase{"WindowAskedFor",
                      {},
                      {"--host=window"},
                      "no window can be opened: no display: DISPLAY and WAYLAND_DISPLAY unset"}),
    [](const auto& info) { return std::string(info.param.name); });

// The window host is a module looked for beside the program only. Without it there the
// program says why and falls back as it does without a display; one in the current directory
// is never used.
struct MissingModuleCase {
    const char* name;
    bool moduleInCurrentDirectory;
};

void PrintTo(const MissingModuleCase& c, std::ostream* os) {
    *os << c.name;
}

class MissingWindowModuleTest : public ::testing::TestWithParam<MissingModuleCase> {};

TEST_P(MissingWindowModuleTest, SaysWhyAndShowsTheNoAdapterMessage) {
    TempDir dir;
    fs::path program = dir.root / "bin" / "tesseragrapher";
    fs::create_directory(program.parent_path());
    fs::copy_file(buildPath("tesseragrapher"), program);
    if (GetParam().moduleInCurrentDirectory)
        fs::copy_file(buildPath("tesseragrapher-window.so"), dir.work / "tesseragrapher-window.so");
    // The display is named but never reached: the module fails before SDL is started.
    ProgramResult run =
        runProgramWithin(dir.work, {program.string()},
                         {{"DISPLAY", ":987"}, {"WAYLAND_DISPLAY", std::nullopt}}, settleMs);
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_EQ(run.output, "") << "the program did not start";
    EXPECT_NE(run.errors.find("the window host cannot be loaded"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find((dir.root / "bin" / "tesseragrapher-window.so").string()),
              std::string::npos)
        << run.errors;
}

INSTANTIATE_TEST_SUITE_P(Starts, MissingWindowModuleTest,
                         ::testing::Values(MissingModuleCase{"Nowhere", false},
                                           MissingModuleCase{"InTheCurrentDirectory", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// SDL and the libraries it brings are loaded only for a window: the commands and the terminal
// host start without them.
TEST(WindowModuleTest, TheProgramStartsWithoutSdl) {
    TempDir dir;
    pid_t pid = startProgram({buildPath("tesseragrapher").string(), "convert", "--version"},
                             dir.work, {{"LD_DEBUG", "files"}}, dir.out / "out", dir.out / "err");
    ASSERT_EQ(waitForExit(pid, settleMs), 0) << readText(dir.out / "err");
    std::string loaded = readText(dir.out / "err");
    EXPECT_NE(loaded.find("libc.so"), std::string::npos) << "LD_DEBUG said nothing: " << loaded;
    EXPECT_EQ(loaded.find("libSDL2"), std::string::npos) << loaded;
}

TEST(ChosenVideoDriverTest, AnInvisibleDriverNamedByTheUserIsUsed) {
    TempDir dir;
    pid_t pid = startProgram({buildPath("tesseragrapher").string()}, dir.work,
                             {{"DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", "dummy"}},
                             dir.out / "out", dir.out / "err");
    // It waits at the title screen for a key that cannot come, until it is told to stop.
    EXPECT_EQ(waitForExit(pid, 1000), -1) << readText(dir.out / "out");
    ::kill(pid, SIGTERM);
    EXPECT_EQ(waitForExit(pid, settleMs), 0);
    EXPECT_EQ(readText(dir.out / "out"), "");
}

} // namespace
