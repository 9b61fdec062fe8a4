// Pictures in pixels in real terminals that show them, in a private X server: xterm as a VT340
// (sixel graphics) and kitty (its own graphics protocol). The preview each shows is the
// headless host's picture of the same moment, pixel for pixel, at a whole multiple of its size.
#include "tests/support/display_png.h"
#include "tests/support/x_session.h"
#include "tests/terminal/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace {

constexpr uint32_t terminalBackground = 0x123456;

// The screen of the X server as 0x00RRGGBB pixels, 1024 x 768.
std::vector<uint32_t> rgbOf(const fs::path& raw, size_t pixels) {
    std::vector<uint8_t> bytes = readBytes(raw);
    std::vector<uint32_t> out;
    if (bytes.size() != pixels * 3)
        return out;
    for (size_t i = 0; i < pixels; ++i)
        out.push_back(uint32_t(bytes[3 * i]) << 16 | uint32_t(bytes[3 * i + 1]) << 8 |
                      bytes[3 * i + 2]);
    return out;
}

// The terminal's colour handling keeps each channel to within 3 of its value.
bool near(uint32_t a, uint32_t b) {
    return nearColour(a, b, 3);
}

// Where the terminal's window (`width` x `height` from the top-left corner of the screen) shows
// a picture: the box of pixels that are not its background. Whether that box shows `want`
// (640 x 400, as the headless host pictures the display) at a whole multiple of 320 x 200.
std::string pictureDifference(const std::vector<uint32_t>& screen, int width, int height,
                              const std::vector<uint32_t>& want) {
    if (screen.empty())
        return "no screenshot";
    int left = 1024, top = 768, right = -1, bottom = -1;
    for (int y = 3; y < height - 3; ++y) {
        for (int x = 3; x < width - 3; ++x) {
            if (screen[size_t(y) * 1024 + x] != terminalBackground) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
    }
    int across = right - left + 1, down = bottom - top + 1;
    int scale = across / 320;
    if (scale < 1 || across != 320 * scale || down != 200 * scale)
        return "the picture is " + std::to_string(across) + " x " + std::to_string(down);
    int wrong = 0;
    for (int y = 0; y < down; ++y) {
        for (int x = 0; x < across; ++x) {
            wrong += !near(screen[size_t(top + y) * 1024 + left + x],
                           want[size_t(2 * y / scale) * 640 + 2 * x / scale]);
        }
    }
    return wrong == 0 ? "" : std::to_string(wrong) + " pixels differ";
}

struct PixelTerminal {
    const char* name;
    std::vector<std::string> command; // the script to run follows
};

void PrintTo(const PixelTerminal& t, std::ostream* os) {
    *os << t.name;
}

class TerminalPixelsTest : public ::testing::TestWithParam<PixelTerminal> {};

TEST_P(TerminalPixelsTest, ThePreviewIsThePictureItself) {
    const PixelTerminal& t = GetParam();
    for (const std::string& tool :
         {t.command[0], std::string("/usr/bin/Xvfb"), std::string("/usr/bin/import"),
          std::string("/usr/bin/convert"), std::string("/usr/bin/xdotool")}) {
        if (!fs::exists(tool))
            GTEST_SKIP() << tool << " is not installed (scripts/packages.txt)";
    }
    TempDir dir;
    ASSERT_TRUE(writeTestPicture(dir.work / "CAT.GIF"));
    TempDir headless;
    fs::copy_file(dir.work / "CAT.GIF", headless.work / "CAT.GIF");
    fs::path shot = headless.out / "preview.png";
    HeadlessRun reference =
        runHeadless(headless, "key Enter\ntext CAT\nkey Enter\nkey F1\nshot " + shot.string() +
                                  "\nkey Esc\nkey Esc\nkey Enter\n");
    ASSERT_EQ(reference.status, 0) << reference.errors;
    fs::path shotRaw = headless.out / "preview.rgb";
    ASSERT_EQ(runProgramIn(headless.out, {"/usr/bin/convert", shot.string(), "-depth", "8",
                                          "rgb:" + shotRaw.string()})
                  .status,
              0);
    std::vector<uint32_t> want = rgbOf(shotRaw, 640 * 400);
    ASSERT_EQ(want.size(), 640u * 400u);

    VirtualDisplay display;
    ASSERT_TRUE(display.running()) << display.why();
    fs::path status = dir.out / "status";
    std::ofstream(dir.out / "run.sh")
        << "'" << buildPath("tesseragrapher").string() << "' --host=terminal\necho $? > '"
        << status.string() << "'\n";
    std::vector<std::string> command = t.command;
    command.push_back((dir.out / "run.sh").string());
    // kitty draws with OpenGL: the software one here.
    StartedProgram terminal{startProgram(
        command, dir.work, {{"DISPLAY", display.name()}, {"LIBGL_ALWAYS_SOFTWARE", "1"}},
        dir.out / "terminal.out", dir.out / "terminal.err")};
    auto xdo = [&](const std::vector<std::string>& arguments) {
        std::string output;
        xdotool(display, arguments, &output);
        return output;
    };
    // The terminal's window is the viewable one of its process, looked for again before each
    // use: while it starts, kitty has a window of the same class for a moment, and a key sent
    // there is lost.
    auto window = [&] { return windowOf(display.connection(), terminal.pid, 30000); };
    // A terminal emulator that cannot open a window here (no OpenGL, no fonts on a bare machine)
    // says nothing about the program.
    if (window() == 0)
        GTEST_SKIP() << t.name << " opened no window in Xvfb on this machine";
    auto windowId = [&] { return std::to_string(window()); };
    // Screenshots are slow: a wait for the screen asks at most five times a second.
    auto waitFor = [](const std::function<bool()>& done) { return waitUntil(done, 30000, 200); };
    // The window's size from "WIDTH=800" and "HEIGHT=500" among the lines of its geometry. It is
    // read again whenever the picture is looked for: a terminal emulator may map its window
    // before it has taken its final size, and a busy machine makes that moment long.
    int width = 0, height = 0;
    auto readGeometry = [&] {
        std::string geometry = xdo({"getwindowgeometry", "--shell", windowId()});
        auto value = [&](const std::string& name) {
            size_t at = geometry.find(name + "=");
            return at == std::string::npos ? 0 : std::atoi(geometry.c_str() + at + name.size() + 1);
        };
        width = value("WIDTH"), height = value("HEIGHT");
        return width > 0 && height > 0;
    };
    ASSERT_TRUE(waitFor(readGeometry)) << t.name << "'s window has no size";
    xdo({"windowfocus", windowId()});
    fs::path screenRaw = dir.out / "screen.rgb";
    auto screenNow = [&] {
        runProgramIn(dir.out, {"/usr/bin/import", "-display", display.name(), "-window", "root",
                               "-depth", "8", "rgb:" + screenRaw.string()});
        return rgbOf(screenRaw, 1024 * 768);
    };
    // Pixels of the window that are not the terminal's background: an empty terminal has no
    // more than its cursor, the program's title screen a great deal of text.
    auto inkOf = [&](const std::vector<uint32_t>& screen) {
        int ink = 0;
        for (int y = 0; y < std::min(height, 768); ++y)
            for (int x = 0; x < std::min(width, 1024); ++x)
                ink += screen[size_t(y) * 1024 + x] != terminalBackground;
        return ink;
    };
    // Each key goes when the screen before it is up and has stopped changing, and the next
    // waits until the key has changed it. The first waits for the program's screen itself, since
    // the terminal's own empty window is just as still.
    std::vector<uint32_t> before;
    auto settled = [&] {
        std::vector<uint32_t> last;
        return waitFor([&] {
            std::vector<uint32_t> now = screenNow();
            bool same = !now.empty() && now == last && now != before &&
                        (!before.empty() || inkOf(now) > width * height / 200);
            last = std::move(now);
            return same;
        })
                   ? last
                   : std::vector<uint32_t>{};
    };
    // On a failure the last screenshot and the terminal's errors are kept in the build tree.
    fs::path failures = fs::path(TG_BUILD_DIR) / "terminal-pixels-test";
    auto keepScreen = [&](const std::string& moment, const std::string& why) {
        fs::create_directories(failures);
        std::string stem = std::string(t.name) + "-" + moment;
        runProgramIn(dir.out, {"/usr/bin/convert", "-size", "1024x768", "-depth", "8",
                               "rgb:" + screenRaw.string(), (failures / (stem + ".png")).string()});
        fs::copy_file(dir.out / "terminal.err", failures / (stem + ".err"),
                      fs::copy_options::overwrite_existing);
        ADD_FAILURE() << why << "; the screen is in " << failures / (stem + ".png");
    };
    // xdotool's "key" with a key's name, or "type" with text.
    auto press = [&](const std::string& how, const std::string& what) {
        before = settled();
        if (before.empty())
            keepScreen("before-" + what, "the screen did not settle before " + what);
        xdo({how, "--window", windowId(), what});
    };
    press("key", "Return"); // at the title screen
    press("type", "CAT");   // at the prompt
    xdo({"key", "--window", windowId(), "Return"});
    press("key", "F1"); // in the overview
    std::string difference;
    waitFor([&] {
        readGeometry();
        difference = pictureDifference(screenNow(), width, height, want);
        return difference.empty();
    });
    if (!difference.empty())
        keepScreen("preview", "the preview is not the picture: " + difference);
    press("key", "Escape"); // back to the overview
    press("key", "Escape"); // back to the prompt
    press("key", "Return");
    EXPECT_TRUE(waitFor([&] { return fs::exists(status) && fs::file_size(status) > 0; }));
    EXPECT_EQ(readText(status), "0\n");
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, TerminalPixelsTest,
    ::testing::Values(PixelTerminal{"xterm",
                                    {"/usr/bin/xterm", "-ti", "vt340", "-geometry", "100x30", "-bg",
                                     "#123456", "-fg", "white", "-e", "sh"}},
                      PixelTerminal{"kitty",
                                    {"/usr/bin/kitty", "--config=NONE", "-o", "background=#123456",
                                     "-o", "initial_window_width=800", "-o",
                                     "initial_window_height=500", "-o", "remember_window_size=no",
                                     "sh"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
