#include "platform/machine/machine.h"
#include "platform/machine/runner.h"
#include "platform/platform.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

namespace {

std::string gridRow(int row) {
    // Which 8 x 8 cells of a graphics-grid row hold any lit pixel: enough to tell text is there.
    std::string cells;
    for (int c = 0; c < 40; ++c) {
        bool lit = false;
        for (int y = 8 * (row - 1); y < 8 * row; ++y) {
            for (int x = 8 * c; x < 8 * c + 8; ++x)
                lit |= machine().video.pixel(x, y) != 0;
        }
        cells += lit ? '#' : '.';
    }
    return cells;
}

// The row pattern that a text leaves: its letters lit, its spaces and the rest of the row not.
std::string litCells(const std::string& text) {
    std::string cells;
    for (char c : text)
        cells += c == ' ' ? '.' : '#';
    return cells.append(40 - text.size(), '.');
}

class RunnerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        machine().programDirectory = buildPath("").string();
        setVideoMode(VideoMode::colour320x200);
        setTextColour(15);
    }
};

TEST_F(RunnerTest, TheProgramDrawsAndItsMessageGoesOnTheScreen) {
    runCommand("DRAWPATTERN.EXE", "plain");
    for (int y = 16; y < 200; y += 37) { // below the two message rows
        for (int x = 0; x < 320; x += 29)
            EXPECT_EQ(machine().video.pixel(x, y), (x + 3 * y) & 0xFF);
    }
    EXPECT_NE(gridRow(1).find('#'), std::string::npos); // "drawn for plain"
    EXPECT_NE(gridRow(2).find('#'), std::string::npos); // "second line"
    EXPECT_EQ(machine().video.cursorRow, 3);
}

TEST_F(RunnerTest, AnArgumentIsOneArgumentWhateverItHolds) {
    TempDir dir;
    fs::path marker = dir.work / "marker";
    runCommand("drawpattern.exe", "x; touch " + marker.string() + " #");
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_EQ(machine().video.pixel(300, 150), (300 + 450) & 0xFF);
}

TEST_F(RunnerTest, ACrashOrAFailureKeepsTheRowsDrawn) {
    for (const char* how : {"crash", "short"}) {
        setVideoMode(VideoMode::colour320x200);
        runCommand("drawpattern.exe", how);
        EXPECT_EQ(machine().video.pixel(200, 9), (200 + 27) & 0xFF) << how;
        EXPECT_EQ(machine().video.pixel(200, 100), 0) << how;
    }
}

TEST_F(RunnerTest, AMissingProgramIsABadCommand) {
    for (const char* name : {"nosuchprogram.exe", "../drawpattern.exe", "/bin/sh", "readgif;sh"}) {
        setVideoMode(VideoMode::colour320x200);
        runCommand(name, "x");
        EXPECT_EQ(gridRow(1), litCells("Bad command or file name")) << name;
        EXPECT_EQ(gridRow(2), std::string(40, '.')) << name;
    }
}

// A program file that cannot be run (here not a program at all) is a bad command, its start
// failing in the child after the fork: nothing runs and the screen says so.
TEST_F(RunnerTest, AFileThatCannotBeRunIsABadCommand) {
    TempDir dir;
    writeFile(dir.work / "notprog", "not a program\n");
    fs::permissions(dir.work / "notprog", fs::perms::owner_all);
    EXPECT_FALSE(runSystemProgram((dir.work / "notprog").string(), "x", 64000, nullptr).started);
    machine().programDirectory = dir.work.string();
    runCommand("NOTPROG.EXE", "x");
    EXPECT_EQ(gridRow(1), litCells("Bad command or file name"));
}

// Output beyond the limit is read and dropped: the program runs to its end, the rows kept are
// its first ones.
TEST_F(RunnerTest, OutputBeyondTheLimitIsDropped) {
    ProgramRun run = runSystemProgram(buildPath("drawpattern").string(), "long", 64000, nullptr);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitStatus, 0);
    ASSERT_EQ(run.output.size(), 64000u);
    EXPECT_EQ(run.output[63999], (319 + 3 * 199) & 0xFF);
    EXPECT_EQ(run.errors, "drawn for long\nsecond line\n");
}

// The signals are blocked only around the start of a program: the program starts with this
// program's own mask, here none blocked.
TEST_F(RunnerTest, AProgramStartsWithNoSignalBlocked) {
    ProgramRun run = runSystemProgram(buildPath("drawpattern").string(), "signals", 64000, nullptr);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.errors, "SigBlk:\t0000000000000000\n");
}

} // namespace
