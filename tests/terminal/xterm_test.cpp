// Pictures in pixels in a real terminal that shows them: xterm as a VT340 (sixel graphics) in
// a private X server. The preview it shows is the headless host's picture of the same moment,
// pixel for pixel.
#include "tests/terminal/picture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr uint32_t terminalBackground = 0x123456;

// Starts a program in the background, its output thrown away.
pid_t start(const std::vector<std::string>& argv, const fs::path& cwd, int keepFd = -1) {
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(cwd.c_str()) != 0)
            ::_exit(126);
        int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0), ::dup2(null, 1), ::dup2(null, 2);
        for (int fd = 3; fd < 256; ++fd) {
            if (fd != keepFd)
                ::close(fd);
        }
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    return pid;
}

void stop(pid_t pid) {
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

// Xvfb on a display number it finds itself.
std::string startXvfb(pid_t& server) {
    int fds[2];
    if (::pipe(fds) != 0)
        return "";
    server = start({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                    "1024x768x24", "-nolisten", "tcp"},
                   "/", fds[1]);
    ::close(fds[1]);
    std::string number;
    struct pollfd p = {fds[0], POLLIN, 0};
    char c;
    while (::poll(&p, 1, 15000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(fds[0]);
    return number.empty() ? "" : ":" + number;
}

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

bool near(uint32_t a, uint32_t b) {
    for (int shift : {16, 8, 0}) {
        if (std::abs(int(a >> shift & 255) - int(b >> shift & 255)) > 3)
            return false;
    }
    return true;
}

// Where the xterm window shows a picture: the box of pixels that are not its background, and
// whether that box shows `want` (640 x 400, a picture pixel every second pixel each way).
std::string pictureDifference(const std::vector<uint32_t>& screen,
                              const std::vector<uint32_t>& want) {
    if (screen.empty())
        return "no screenshot";
    int left = 1024, top = 768, right = -1, bottom = -1;
    for (int y = 3; y < 390; ++y) {
        for (int x = 3; x < 600; ++x) {
            if (screen[size_t(y) * 1024 + x] != terminalBackground) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
    }
    if (right - left + 1 != 320 || bottom - top + 1 != 200)
        return "the picture is " + std::to_string(right - left + 1) + " x " +
               std::to_string(bottom - top + 1);
    int wrong = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x)
            wrong +=
                !near(screen[size_t(top + y) * 1024 + left + x], want[size_t(2 * y) * 640 + 2 * x]);
    }
    return wrong == 0 ? "" : std::to_string(wrong) + " pixels differ";
}

TEST(TerminalPixelsInXterm, ThePreviewInSixelsIsThePictureItself) {
    for (const char* tool : {"/usr/bin/xterm", "/usr/bin/Xvfb", "/usr/bin/import",
                             "/usr/bin/convert", "/usr/bin/xdotool"}) {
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

    pid_t server = -1;
    std::string display = startXvfb(server);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    ::setenv("DISPLAY", display.c_str(), 1);
    fs::path status = dir.out / "status";
    std::ofstream(dir.out / "run.sh")
        << "'" << buildPath("tesseragrapher").string() << "' --host=terminal\necho $? > '"
        << status.string() << "'\n";
    pid_t terminal = start({"/usr/bin/xterm", "-ti", "vt340", "-geometry", "100x30", "-bg",
                            "#123456", "-fg", "white", "-e", "sh", (dir.out / "run.sh").string()},
                           dir.work);
    auto xdotool = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "/usr/bin/xdotool");
        return runProgramIn(dir.out, arguments).output;
    };
    std::string window = xdotool({"search", "--sync", "--class", "xterm"});
    window = window.substr(0, window.find('\n'));
    ASSERT_FALSE(window.empty());
    xdotool({"windowfocus", "--sync", window});
    auto waitFor = [](const std::function<bool()>& done) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return done();
    };
    std::this_thread::sleep_for(std::chrono::milliseconds(1000)); // the title screen
    xdotool({"key", "--window", window, "Return"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    xdotool({"type", "--window", window, "CAT"});
    xdotool({"key", "--window", window, "Return"});
    std::this_thread::sleep_for(std::chrono::milliseconds(1000)); // the overview
    xdotool({"key", "--window", window, "F1"});
    fs::path screenRaw = dir.out / "screen.rgb";
    std::string difference;
    waitFor([&] {
        runProgramIn(dir.out, {"/usr/bin/import", "-window", "root", "-depth", "8",
                               "rgb:" + screenRaw.string()});
        difference = pictureDifference(rgbOf(screenRaw, 1024 * 768), want);
        return difference.empty();
    });
    EXPECT_EQ(difference, "");
    for (const char* key : {"Escape", "Escape", "Return"}) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        xdotool({"key", "--window", window, key});
    }
    EXPECT_TRUE(waitFor([&] { return fs::exists(status) && fs::file_size(status) > 0; }));
    EXPECT_EQ(readText(status), "0\n");
    stop(terminal);
    stop(server);
}

} // namespace
