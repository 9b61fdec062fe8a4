// show --pixels in real terminals that show pictures, in a private X server: xterm as a VT340
// (sixel graphics) and kitty (its own graphics protocol). What each shows is the PNG the render
// command writes of the same file, pixel for pixel, though the picture came in bands.
#include "tests/support/display_png.h"
#include "tests/support/x_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

constexpr uint32_t terminalBackground = 0x123456;

struct PixelTerminal {
    const char* name;
    std::vector<std::string> command; // the script to run follows
};

void PrintTo(const PixelTerminal& t, std::ostream* os) {
    *os << t.name;
}

// The box of the window's pixels that are not the terminal's background, and how many of its
// pixels differ from `want` (by more than the 3 a channel a terminal's colours may move). In a
// terminal shorter than the picture, the bands scrolled up as text would: the window shows the
// picture's last rows, each band where the one before left room for it.
std::string pictureDifference(const WindowPicture& shown, const DisplayImage& want) {
    int left = shown.width, top = shown.height, right = -1, bottom = -1;
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            if (shown.pixels[size_t(y) * shown.width + x] != terminalBackground) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
    }
    int across = right - left + 1, down = bottom - top + 1;
    if (across != displayWidth || down > displayHeight || down < displayHeight / 4)
        return "the picture is " + std::to_string(across) + " x " + std::to_string(down);
    int wrong = 0, skipped = displayHeight - down;
    for (int y = 0; y < down; ++y)
        for (int x = 0; x < across; ++x)
            wrong += !nearColour(shown.pixels[size_t(top + y) * shown.width + left + x],
                                 want[size_t(skipped + y) * displayWidth + x], 3);
    return wrong == 0 ? "" : std::to_string(wrong) + " pixels differ";
}

class ShowPixelsTest : public ::testing::TestWithParam<PixelTerminal> {};

TEST_P(ShowPixelsTest, TheTerminalShowsTheRenderedPicture) {
    const PixelTerminal& t = GetParam();
    for (const std::string& tool : {t.command[0], std::string("/usr/bin/Xvfb")}) {
        if (!fs::exists(tool))
            GTEST_SKIP() << tool << " is not installed (scripts/packages.txt)";
    }
    TempDir dir;
    fs::path ansi = fs::path(TG_SOURCE_DIR) / "tests/ansiview/pictures/wizard-80x25.ANS";
    fs::path program = buildPath("tesseragrapher");
    ProgramResult rendered =
        runProgramIn(dir.work, {program.string(), "render", ansi.string(), "-o", "wizard.png"});
    ASSERT_EQ(rendered.status, 0) << rendered.errors;
    DisplayImage want;
    ASSERT_TRUE(readDisplayPng(dir.work / "wizard.png", want));

    VirtualDisplay display;
    ASSERT_TRUE(display.running()) << display.why();
    fs::path status = dir.out / "status";
    // The cursor hidden, so that the only ink in the window is the picture's.
    std::ofstream(dir.out / "run.sh")
        << "printf '\\033[?25l'\n'" << program.string() << "' show --pixels '" << ansi.string()
        << "' 2> '" << (dir.out / "show.err").string() << "'\necho $? > '" << status.string()
        << "'\nsleep 60\n";
    std::vector<std::string> command = t.command;
    command.push_back((dir.out / "run.sh").string());
    StartedProgram terminal{startProgram(
        command, dir.work, {{"DISPLAY", display.name()}, {"LIBGL_ALWAYS_SOFTWARE", "1"}},
        dir.out / "terminal.out", dir.out / "terminal.err")};
    Window window = windowOf(display.connection(), terminal.pid, 30000);
    if (window == 0)
        GTEST_SKIP() << t.name << " opened no window in Xvfb on this machine";
    ASSERT_TRUE(waitUntil([&] { return fs::exists(status) && fs::file_size(status) > 0; }));
    EXPECT_EQ(readText(status), "0\n");
    EXPECT_EQ(readText(dir.out / "show.err"), "") << "pictures in pixels, no note of text";
    // The terminal may draw a moment after the program ends.
    std::string difference;
    waitUntil(
        [&] {
            WindowPicture shown;
            difference = captureWindow(display.connection(), window, shown)
                             ? pictureDifference(shown, want)
                             : "no picture of the window";
            return difference.empty();
        },
        20000, 200);
    EXPECT_EQ(difference, "") << t.name;
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, ShowPixelsTest,
    ::testing::Values(
        PixelTerminal{"xterm",
                      {"/usr/bin/xterm", "-ti", "vt340", "-geometry", "120x40", "-bg", "#123456",
                       "-fg", "white", "-e", "sh"}},
        PixelTerminal{"kitty",
                      {"/usr/bin/kitty", "--config=NONE", "-o", "background=#123456", "-o",
                       "initial_window_width=900", "-o", "initial_window_height=600", "-o",
                       "remember_window_size=no", "sh"}},
        // Shorter than the picture: it scrolls up as it comes.
        PixelTerminal{"short_xterm",
                      {"/usr/bin/xterm", "-ti", "vt340", "-geometry", "120x20", "-bg", "#123456",
                       "-fg", "white", "-e", "sh"}},
        PixelTerminal{"short_kitty",
                      {"/usr/bin/kitty", "--config=NONE", "-o", "background=#123456", "-o",
                       "initial_window_width=900", "-o", "initial_window_height=300", "-o",
                       "remember_window_size=no", "sh"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
