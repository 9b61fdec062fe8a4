// The real program in a real terminal (tmux): driven with send-keys through a whole
// conversion, its screens read with capture-pane, its saved file checked against the headless
// host's, and the terminal given back as it was however the program ends.
#include "ground/cp437.h"
#include "tests/support/flat_gif.h"
#include "tests/terminal/picture.h"
#include "tests/terminal/tmux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <unistd.h>

namespace {

constexpr int paneColumns = 100, paneRows = 30;
// Where the 80 x 25 screen sits in that pane: centred.
constexpr int screenLeft = 10, screenTop = 2;

// The program as people run it: with no display it chooses the terminal by itself.
fs::path program() {
    return buildPath("tesseragrapher");
}

// The pane's command: the program in the work directory, with the terminal's modes written
// down before and after it and its exit status at the end; then the pane stays.
std::string paneCommand(const TempDir& dir, const std::string& arguments = "",
                        const std::string& wrapper = "") {
    fs::path script = dir.out / "run.sh";
    std::ofstream(script) << "cd '" << dir.work.string() << "' || exit 1\n"
                          << "stty -g > '" << (dir.out / "modes-before").string() << "'\n"
                          << wrapper << "env -u DISPLAY -u WAYLAND_DISPLAY '" << program().string()
                          << "' " << arguments << "\n"
                          << "echo $? > '" << (dir.out / "status.part").string() << "'\n"
                          << "stty -g > '" << (dir.out / "modes-after").string() << "'\n"
                          << "mv '" << (dir.out / "status.part").string() << "' '"
                          << (dir.out / "status").string() << "'\n"
                          << "exec sleep 600\n";
    return "sh '" + script.string() + "'";
}

// The 80 x 25 text screen as the pane shows it, rows with trailing blanks dropped.
std::vector<std::string> textScreen(Tmux& tmux, int left = screenLeft, int top = screenTop,
                                    int columns = paneColumns, int rows = paneRows) {
    PaneCells cells = tmux.cells(columns, rows);
    std::vector<std::string> out;
    for (int r = top; r < top + 25 && r < rows; ++r) {
        std::string line;
        for (int c = left; c < left + 80 && c < columns; ++c)
            appendUtf8(line, cells[r][c].glyph);
        line.erase(line.find_last_not_of(' ') + 1);
        out.push_back(line);
    }
    return out;
}

std::vector<std::string> goldenScreen(const std::string& name) {
    return screenRows(readText(fs::path(TG_GOLDEN_DIR) / name));
}

uint32_t level8(uint8_t level) {
    return (uint32_t(level) * 255 + 31) / 63;
}

// What each cell of the 80 x 25 picture should show: its upper and lower half, each the
// average colour of a 4 x 4 block of the screen.
struct HalfCells {
    std::vector<uint32_t> upper, lower;
};
HalfCells expectedCells(const ScreenDump& dump) {
    HalfCells h;
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 80; ++c) {
            for (int half = 0; half < 2; ++half) {
                uint32_t sum[3] = {0, 0, 0};
                for (int y = 8 * r + 4 * half; y < 8 * r + 4 * half + 4; ++y) {
                    for (int x = 4 * c; x < 4 * c + 4; ++x) {
                        const auto& rgb = dump.registers[dump.pixel(x, y)];
                        for (int k = 0; k < 3; ++k)
                            sum[k] += level8(rgb[k]);
                    }
                }
                uint32_t colour =
                    (sum[0] + 8) / 16 << 16 | (sum[1] + 8) / 16 << 8 | (sum[2] + 8) / 16;
                (half == 0 ? h.upper : h.lower).push_back(colour);
            }
        }
    }
    return h;
}

// The mouse never moves in the pane, so the driver's pointer, where the preview shows it, stays
// where the driver starts it, (320, 100): its tip is in the lower half of cell (12, 40). The
// host draws it as a mark of whole half cells, white or black, that the frame does not hold.
bool pointerMark(uint32_t colour) {
    return colour == 0xFFFFFF || colour == 0x000000;
}
bool nearPointer(int row, int column) {
    return row >= 12 && row <= 14 && column >= 40 && column <= 41;
}

// The cells of the pane that do not show what they should; empty when all do.
std::string pictureMismatch(Tmux& tmux, const HalfCells& want, bool pointer = true) {
    PaneCells cells = tmux.cells(paneColumns, paneRows);
    int wrong = 0;
    std::string first;
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 80; ++c) {
            const PaneCell& cell = cells[screenTop + r][screenLeft + c];
            uint32_t upper = cell.glyph == U'\u2580' ? cell.foreground : cell.background;
            uint32_t lower = cell.background;
            uint32_t wantUpper = want.upper[r * 80 + c], wantLower = want.lower[r * 80 + c];
            bool right = (cell.glyph == U' ' || cell.glyph == U'\u2580');
            if (pointer && nearPointer(r, c)) {
                right = right && (upper == wantUpper || pointerMark(upper)) &&
                        (lower == wantLower || pointerMark(lower));
                if (r == 12 && c == 40)
                    right = right && pointerMark(lower);
            } else {
                right = right && upper == wantUpper && lower == wantLower;
            }
            if (!right && wrong++ == 0) {
                char text[160];
                std::snprintf(text, sizeof text,
                              "cell (%d, %d) shows U+%04X %06X over %06X, not %06X over %06X", r, c,
                              unsigned(cell.glyph), upper, lower, wantUpper, wantLower);
                first = text;
            }
        }
    }
    return wrong == 0 ? "" : std::to_string(wrong) + " cells differ; " + first;
}

bool waitForPicture(Tmux& tmux, const HalfCells& want, std::string& mismatch) {
    bool shown = waitUntil([&] { return pictureMismatch(tmux, want).empty(); });
    mismatch = pictureMismatch(tmux, want);
    return shown;
}

bool showsText(Tmux& tmux, const std::string& what) {
    return tmux.text().find(what) != std::string::npos;
}

int exitStatus(const TempDir& dir) {
    waitUntil([&] { return fs::exists(dir.out / "status"); });
    std::string s = readText(dir.out / "status");
    return s.empty() ? -1 : std::stoi(s);
}

// The terminal is as it was before the program: the same line modes, the normal screen, the
// cursor shown, lines wrapping, no mouse reports.
void expectTerminalGivenBack(const TempDir& dir, Tmux& tmux) {
    EXPECT_EQ(readText(dir.out / "modes-after"), readText(dir.out / "modes-before"));
    EXPECT_EQ(tmux.query("#{alternate_on} #{cursor_flag} #{wrap_flag} #{mouse_any_flag} "
                         "#{mouse_button_flag} #{mouse_standard_flag} #{mouse_sgr_flag} "
                         "#{keypad_cursor_flag} #{insert_flag}"),
              "0 1 1 0 0 0 0 0 0");
}

TEST(TerminalHost, AWholeConversionMatchesTheHeadlessHost) {
    TempDir dir;
    ASSERT_TRUE(writeTestPicture(dir.work / "CAT.GIF"));

    // The headless host with the same keys, writing the screens the terminal should show.
    TempDir headless;
    fs::copy_file(dir.work / "CAT.GIF", headless.work / "CAT.GIF");
    HeadlessRun reference = runHeadless(
        headless, "key Enter\ntext CAT\nkey Enter\nkey F1\n"
                  "dump " +
                      (headless.out / "preview").string() + "\nkey Right\ndump " +
                      (headless.out / "scrolled").string() + "\nkey F4\ndump " +
                      (headless.out / "saved").string() + "\nkey Esc\nkey Esc\nkey Enter\n");
    ASSERT_EQ(reference.status, 0) << reference.errors;
    ASSERT_TRUE(fs::exists(headless.work / "CAT.ANS"));
    ScreenDump preview = readColourDump(headless.out / "preview");
    ScreenDump scrolled = readColourDump(headless.out / "scrolled");
    ScreenDump saved = readColourDump(headless.out / "saved");
    ASSERT_TRUE(preview.colourScreen() && scrolled.colourScreen() && saved.colourScreen());

    Tmux tmux(paneColumns, paneRows, dir.work, paneCommand(dir));
    std::vector<std::string> title = goldenScreen("driver/title.txt");
    ASSERT_TRUE(waitUntil([&] { return textScreen(tmux) == title; })) << tmux.text();
    EXPECT_EQ(tmux.query("#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_sgr_flag}"),
              "1 0 1 1");

    tmux.keys({"Enter"});
    std::vector<std::string> help = goldenScreen("driver/help.txt");
    ASSERT_TRUE(waitUntil([&] { return textScreen(tmux) == help; })) << tmux.text();
    // At the prompt the cursor is shown where the name goes.
    EXPECT_EQ(tmux.query("#{cursor_flag} #{cursor_x} #{cursor_y}"),
              "1 " + std::to_string(screenLeft + 25) + " " + std::to_string(screenTop + 18));

    tmux.type("CAT");
    tmux.keys({"Enter"});
    // The overview: the picture, no text left.
    ASSERT_TRUE(waitUntil([&] { return !showsText(tmux, "Enter Filename"); }));

    std::string mismatch;
    tmux.keys({"F1"});
    EXPECT_TRUE(waitForPicture(tmux, expectedCells(preview), mismatch)) << "preview: " << mismatch;
    tmux.keys({"Right"});
    EXPECT_TRUE(waitForPicture(tmux, expectedCells(scrolled), mismatch))
        << "after a scroll: " << mismatch;
    tmux.keys({"F4"});
    EXPECT_TRUE(waitForPicture(tmux, expectedCells(saved), mismatch)) << "after F4: " << mismatch;
    ASSERT_TRUE(waitUntil([&] { return fs::exists(dir.work / "CAT.ANS"); }));
    // The host's own line below the 80 x 25 screen names the file; the screen is untouched.
    auto noteLine = [&] {
        std::vector<std::string> rows = lines(tmux.text());
        return rows.size() > size_t(screenTop + 25) ? rows[screenTop + 25] : std::string();
    };
    std::string note = std::string(screenLeft, ' ') + "saved CAT.ANS, 79 x 50";
    EXPECT_TRUE(waitUntil([&] { return noteLine() == note; })) << tmux.text();

    tmux.keys({"Escape"});
    ASSERT_TRUE(waitUntil([&] { return !pictureMismatch(tmux, expectedCells(saved)).empty(); }));
    tmux.keys({"Escape"});
    ASSERT_TRUE(waitUntil([&] { return showsText(tmux, "Enter Filename"); })) << tmux.text();
    tmux.keys({"Enter"});
    EXPECT_EQ(exitStatus(dir), 0);

    EXPECT_EQ(readBytes(dir.work / "CAT.ANS"), readBytes(headless.work / "CAT.ANS"));
    expectTerminalGivenBack(dir, tmux);
    // The closing screen stays on the terminal's own screen, as the last screen of a DOS
    // program stays on the display.
    std::vector<std::string> closing = goldenScreen("driver/closing.txt");
    std::string shown = tmux.text();
    for (const std::string& row : closing) {
        if (!row.empty()) {
            EXPECT_NE(shown.find(row), std::string::npos) << row;
        }
    }
    // Below it, on standard error, the save, as the window host reports it.
    EXPECT_NE(shown.find("\ntesseragrapher: saved CAT.ANS, 79 x 50\n"), std::string::npos) << shown;
}

// Each regular end leaves its last screen on the terminal's own screen.
TEST(TerminalHost, EveryEndLeavesItsLastScreen) {
    const struct {
        const char* what;
        std::vector<std::string> typed;
        std::string lastLine;
        std::string hostSays; // below the last screen, on the host's own line (it may wrap)
    } ends[] = {
        {"a refused picture",
         {"NOTGIF", "Enter"},
         "SYSTEM ERROR.....ERROR READING GIF",
         "tesseragrapher: NOTGIF.GIF is not a GIF the program opens; to make one: "
         "tesseragrapher convert --to-gif -v NOTGIF.GIF\n"},
        {"Ctrl+C at the prompt", {"C-c"}, "*Break*", ""},
    };
    for (const auto& end : ends) {
        SCOPED_TRACE(end.what);
        TempDir dir;
        writeFile(dir.work / "NOTGIF.GIF", "this is no picture at all, only text");
        Tmux tmux(paneColumns, paneRows, dir.work, paneCommand(dir));
        std::vector<std::string> title = goldenScreen("driver/title.txt");
        ASSERT_TRUE(waitUntil([&] { return textScreen(tmux) == title; })) << tmux.text();
        tmux.keys({"Enter"});
        ASSERT_TRUE(waitUntil([&] { return showsText(tmux, "Enter Filename"); }));
        for (const std::string& key : end.typed) {
            if (key == "Enter" || key == "C-c")
                tmux.keys({key});
            else
                tmux.type(key);
        }
        EXPECT_EQ(exitStatus(dir), 0);
        expectTerminalGivenBack(dir, tmux);
        EXPECT_TRUE(showsText(tmux, end.lastLine)) << tmux.text();
        std::string shown = tmux.text(), unwrapped;
        for (const std::string& row : lines(shown))
            unwrapped += row + (row.size() < size_t(paneColumns) ? "\n" : "");
        if (end.hostSays.empty())
            EXPECT_EQ(shown.find("--to-gif"), std::string::npos) << shown;
        else
            EXPECT_NE(unwrapped.find(end.hostSays), std::string::npos) << shown;
    }
}

TEST(TerminalHost, ARedrawFollowsTheTerminalsSize) {
    TempDir dir;
    Tmux tmux(paneColumns, paneRows, dir.work, paneCommand(dir, "--host=terminal"));
    std::vector<std::string> title = goldenScreen("driver/title.txt");
    ASSERT_TRUE(waitUntil([&] { return textScreen(tmux) == title; })) << tmux.text();
    tmux.resize(120, 40);
    EXPECT_TRUE(waitUntil([&] { return textScreen(tmux, 20, 7, 120, 40) == title; }))
        << tmux.text();
    tmux.keys({"Enter"});
    tmux.keys({"Enter"});
    EXPECT_EQ(exitStatus(dir), 0);
    expectTerminalGivenBack(dir, tmux);
}

// A failure the program has no answer for (here a listed picture that cannot be opened) is
// named in words on the program's screen, which stays on the terminal, and the message on
// standard error follows it.
TEST(TerminalHost, AFailureIsNamedOnTheLastScreen) {
    TempDir dir;
    writeFile(dir.work / "CAT.GIF", "GIF89a");
    fs::permissions(dir.work / "CAT.GIF", fs::perms::none);
    // As root, the program runs without the rights that override a file's mode.
    std::string wrapper =
        ::geteuid() == 0 ? "setpriv --bounding-set=-dac_override,-dac_read_search " : "";
    if (runProgramIn(dir.work, {"/bin/sh", "-c", wrapper + "cat CAT.GIF"}).status == 0)
        GTEST_SKIP() << "a file of mode 000 can still be read here";
    Tmux tmux(paneColumns, paneRows, dir.work, paneCommand(dir, "--host=terminal", wrapper));
    std::vector<std::string> title = goldenScreen("driver/title.txt");
    ASSERT_TRUE(waitUntil([&] { return textScreen(tmux) == title; })) << tmux.text();
    tmux.keys({"Enter"});
    ASSERT_TRUE(waitUntil([&] { return showsText(tmux, "Enter Filename"); })) << tmux.text();
    tmux.type("CAT");
    tmux.keys({"Enter"});
    EXPECT_EQ(exitStatus(dir), 255);
    std::vector<std::string> shown = lines(tmux.text());
    const std::string message = "cannot open CAT.GIF: Permission denied";
    auto onScreen = std::find(shown.begin(), shown.end(), "The program has stopped: " + message);
    ASSERT_NE(onScreen, shown.end()) << tmux.text();
    EXPECT_NE(std::find(onScreen, shown.end(), "tesseragrapher: " + message), shown.end())
        << tmux.text();
    expectTerminalGivenBack(dir, tmux);
}

// With no terminal to run in the program does not start: it says why, and what to do instead.
TEST(TerminalHost, WithNoTerminalToRunInItSaysSoAndDoesNotStart) {
    TempDir dir;
    // Standard input is not a terminal here.
    ProgramResult run = runProgramIn(dir.work, {program().string(), "--host=terminal"});
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors.rfind("tesseragrapher: there is no terminal to run in: standard input is "
                               "not a terminal\n",
                               0),
              0u)
        << run.errors;

    ProgramResult wrong = runProgramIn(dir.work, {program().string(), "--host=paper"});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.errors.find("--host=terminal"), std::string::npos) << wrong.errors;
}

// The program is the pane shell's child.
int programPid(Tmux& tmux) {
    int shell = tmux.panePid();
    std::string children =
        readText("/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) + "/children");
    return children.empty() ? -1 : std::stoi(children);
}

TEST(TerminalHost, TheTerminalComesBackAfterASignalEndsTheProgram) {
    for (int signal : {SIGSEGV, SIGTERM, SIGABRT, SIGHUP}) {
        TempDir dir;
        Tmux tmux(paneColumns, paneRows, dir.work, paneCommand(dir));
        std::vector<std::string> title = goldenScreen("driver/title.txt");
        ASSERT_TRUE(waitUntil([&] { return textScreen(tmux) == title; })) << tmux.text();
        int pid = programPid(tmux);
        ASSERT_GT(pid, 0);
        ASSERT_EQ(::kill(pid, signal), 0);
        int status = 128 + signal;
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizers' handler takes a SIGSEGV on from ours, reports it and exits with 1.
        if (signal == SIGSEGV)
            status = 1;
#endif
        EXPECT_EQ(exitStatus(dir), status) << strsignal(signal);
        expectTerminalGivenBack(dir, tmux);
    }
}

// Asked to end while the decoder works on the largest picture a GIF holds (half a minute or
// so), the program ends at once with the signal's status, the terminal is given back, and the
// decoder, which the signal did not reach, ends with it.
TEST(TerminalHost, ASignalDuringALongDecodeEndsTheProgramAndTheDecoder) {
    for (int signal : {SIGTERM, SIGHUP}) {
        TempDir dir;
        writeFile(dir.work / "HUGE.GIF", makeFlatGif(65535, 65535, 1));
        Tmux tmux(paneColumns, paneRows, dir.work, paneCommand(dir));
        std::vector<std::string> title = goldenScreen("driver/title.txt");
        ASSERT_TRUE(waitUntil([&] { return textScreen(tmux) == title; })) << tmux.text();
        int pid = programPid(tmux);
        ASSERT_GT(pid, 0);
        tmux.keys({"Enter"});
        tmux.type("HUGE");
        tmux.keys({"Enter"});
        pid_t decoder = waitForChildNamed(pid, "readgif", 15000);
        ASSERT_GT(decoder, 0) << tmux.text();
        ASSERT_EQ(::kill(pid, signal), 0);
        EXPECT_EQ(exitStatus(dir), 128 + signal) << strsignal(signal);
        expectTerminalGivenBack(dir, tmux);
        EXPECT_TRUE(waitUntil([&] { return processEnded(decoder); }))
            << "the decoder outlived the program";
    }
}

TEST(TerminalHost, CtrlZGivesTheTerminalBackAndTheJobTakesItAgain) {
    TempDir dir;
    std::ofstream(dir.out / "rc") << "PS1='$ '\n";
    Tmux tmux(paneColumns, paneRows, dir.work,
              "env -u DISPLAY -u WAYLAND_DISPLAY bash --noprofile --rcfile '" +
                  (dir.out / "rc").string() + "' -i");
    ASSERT_TRUE(waitUntil([&] { return showsText(tmux, "$"); })) << tmux.text();
    fs::path before = dir.out / "before", stopped = dir.out / "stopped", after = dir.out / "after";
    tmux.type("stty -g > " + before.string() + "; " + program().string());
    tmux.keys({"Enter"});
    std::vector<std::string> title = goldenScreen("driver/title.txt");
    ASSERT_TRUE(waitUntil([&] { return textScreen(tmux) == title; })) << tmux.text();

    tmux.keys({"C-z"});
    ASSERT_TRUE(waitUntil([&] { return showsText(tmux, "Stopped"); })) << tmux.text();
    tmux.type("stty -g > " + stopped.string());
    tmux.keys({"Enter"});
    ASSERT_TRUE(waitUntil([&] { return fs::exists(stopped) && fs::file_size(stopped) > 0; }));
    EXPECT_EQ(readText(stopped), readText(before));
    EXPECT_EQ(tmux.query("#{alternate_on} #{cursor_flag} #{mouse_any_flag}"), "0 1 0");

    tmux.type("fg");
    tmux.keys({"Enter"});
    // Going on, the program takes the terminal again and draws its whole screen.
    EXPECT_TRUE(waitUntil([&] { return textScreen(tmux) == title; })) << tmux.text();
    EXPECT_EQ(tmux.query("#{alternate_on} #{mouse_any_flag}"), "1 1");
    tmux.keys({"Enter"});
    ASSERT_TRUE(waitUntil([&] { return showsText(tmux, "Enter Filename"); })) << tmux.text();
    tmux.keys({"Enter"});
    ASSERT_TRUE(waitUntil([&] { return tmux.query("#{alternate_on}") == "0"; }));
    tmux.type("stty -g > " + after.string());
    tmux.keys({"Enter"});
    ASSERT_TRUE(waitUntil([&] { return fs::exists(after) && fs::file_size(after) > 0; }));
    EXPECT_EQ(readText(after), readText(before));
}

} // namespace
