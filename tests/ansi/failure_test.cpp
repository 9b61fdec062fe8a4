// Saves that cannot be made: the user is told why, no file is touched or left half written, and
// the preview goes on as it was.
#include "ansi/naming.h"
#include "library/encoder.h"
#include "screens/screens.h"
#include "tests/ansi/ansi_fixture.h"
#include "viewer/preview.h"
#include "viewer/save.h"
#include "viewer/savebox.h"

#include <gtest/gtest.h>

#include <regex>
#include <sys/resource.h>

namespace {

// The text of the grid rows that hold anything, blanks run together.
std::string noticeText(const Frame& f) {
    std::string text;
    for (int row = 1; row <= 25; ++row) {
        std::string line = gridRow(f, row, 255);
        if (line.find_first_not_of("? ") == std::string::npos)
            continue;
        text += line + " ";
    }
    text = std::regex_replace(text, std::regex("\\?+"), " ");
    text = std::regex_replace(text, std::regex(" +"), " ");
    if (!text.empty() && text.front() == ' ')
        text.erase(0, 1);
    if (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

Cell busyCell(int col, int row) {
    static const Cell kinds[] = {{4, 1, 3}, {2, 6, 2}, {12, 1, 2}, {11, 6, 3}};
    return kinds[(col + row) % 4];
}

class FailedSave : public AnsiWriter {
  protected:
    // The window as a scroll may leave it, its right edge a pixel past the picture: drawCells
    // keeps it so, where redrawPreview would pull it back.
    static void drawView() { drawCells(0, 79, 0, 49); }

    // A view away from the defaults, so that a reset of it would show.
    void SetUp() override {
        AnsiWriter::SetUp();
        paintCells(busyCell);
        ViewState.zoom = 1;
        ViewState.rowStep = 2;
        ViewState.centreX = 240;
        ViewState.centreY = 60;
        drawView();
    }

    // Saves, expecting a failure told with these words; checks that the preview is back as it
    // was and that the directory did not change.
    void expectRefused(const std::string& why, const fs::path& where) {
        auto filesBefore = directoryContents(where);
        Frame screenBefore = frame();
        PreviewWindow viewBefore = ViewState;
        saveAnsiPicture();
        ASSERT_EQ(host.framesAtPolls.size(), 1u) << "the notice waits for one key";
        EXPECT_EQ(noticeText(host.framesAtPolls[0]), "NOT SAVED: " + why + " PRESS A KEY");
        EXPECT_EQ(directoryContents(where), filesBefore);
        EXPECT_TRUE(machine().keyboard.empty()) << "the key that closed the notice is taken";
        EXPECT_EQ(ViewState.zoom, viewBefore.zoom);
        EXPECT_EQ(ViewState.rowStep, viewBefore.rowStep);
        EXPECT_EQ(ViewState.centreX, viewBefore.centreX);
        EXPECT_EQ(ViewState.centreY, viewBefore.centreY);
        EXPECT_EQ(frame(), screenBefore) << "the notice is painted over by the preview";
        EXPECT_TRUE(machine().mouse.pointerVisible());
    }
};

TEST_F(FailedSave, AllNamesTaken) {
    for (int16_t n = 0; n < outputEndingCount; ++n)
        writeFile(dir.work / ("CAT" + outputEnding(n)), "picture " + std::to_string(n));
    expectRefused("all 101 names for this picture (.ANS, .AN0 to .A99) are taken", dir.work);
}

TEST_F(FailedSave, MissingDirectory) {
    pictureName = "GONE\\CAT";
    expectRefused("the name is not an acceptable file name, or its directory does not exist",
                  dir.work);
}

TEST_F(FailedSave, ReadOnlyDirectory) {
    writeFile(dir.work / "CAT.GIF", "the picture");
    writeFile(dir.work / "CAT.ANS", "an earlier save");
    TestMount mount;
    if (!mount.readOnly(dir.work))
        GTEST_SKIP() << mount.why;
    enterWork();
    expectRefused("the disk is read-only", dir.work);
}

TEST_F(FailedSave, FullDiskWhileWriting) {
    TestMount mount;
    if (!mount.tmpfs(dir.work, 64 * 1024))
        GTEST_SKIP() << mount.why;
    enterWork();
    writeFile(dir.work / "CAT.ANS", "an earlier save");
    fillDisk(dir.work);
    // Long enough to be written out before the end, so the write itself fails.
    ViewState.rowStep = 1;
    drawView();
    expectRefused("the disk is full", dir.work);
}

TEST_F(FailedSave, FullDiskAtTheEnd) {
    TestMount mount;
    if (!mount.tmpfs(dir.work, 64 * 1024))
        GTEST_SKIP() << mount.why;
    enterWork();
    placeCells({});
    ViewState = {0, 1, 39, 24, 0, 0, 0, 0};
    drawView();
    fillDisk(dir.work);
    // A short file is written out only when it is closed, and that close fails.
    expectRefused("the disk is full", dir.work);
}

// Under a limit on file sizes (ulimit -f) the write that would pass it fails, rather than
// the signal for it ending the program with the file cut short.
TEST_F(FailedSave, OverTheFileSizeLimit) {
    writeFile(dir.work / "CAT.ANS", "an earlier save");
    ViewState.rowStep = 1;
    drawView();
    // The limit holds for this test's process while the save runs, and is given back after.
    struct FileSizeLimit {
        rlimit before{};
        explicit FileSizeLimit(rlim_t bytes) {
            ::getrlimit(RLIMIT_FSIZE, &before);
            rlimit limited = before;
            limited.rlim_cur = bytes;
            EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        }
        ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &before); }
    } limit(4096);
    expectRefused("the file is over the size limit", dir.work);
}

TEST_F(FailedSave, ALaterSaveWorksAgain) {
    for (int16_t n = 0; n < outputEndingCount; ++n)
        writeFile(dir.work / ("CAT" + outputEnding(n)), "x");
    saveAnsiPicture();
    fs::remove(dir.work / "CAT.AN4");
    saveAnsiPicture();
    EXPECT_EQ(host.framesAtPolls.size(), 1u);
    EXPECT_GT(fs::file_size(dir.work / "CAT.AN4"), 1000u);
    EXPECT_EQ(ViewState.zoom, 0);
}

TEST_F(AnsiWriter, TheWaitBoxCoversItsRectangleOnly) {
    fillBox(0, 0, 319, 199, 7);
    setTextColour(brightestIndex);
    drawWaitBox(savingActivity);
    Frame f = frame();
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            bool inside = x >= 104 && x <= 215 && y >= 80 && y <= 111;
            uint8_t p = f[y * 320 + x];
            if (inside)
                ASSERT_TRUE(p == 0 || p == 255) << x << "," << y;
            else
                ASSERT_EQ(p, 7) << x << "," << y;
        }
    }
    EXPECT_EQ(gridRow(f, 11, 255).substr(13, 14), "              ");
    EXPECT_EQ(gridRow(f, 12, 255).substr(13, 14), " PLEASE  WAIT ");
    EXPECT_EQ(gridRow(f, 13, 255).substr(13, 14), "    SAVING    ");
    EXPECT_EQ(gridRow(f, 14, 255).substr(13, 14), "              ");
}

TEST_F(AnsiWriter, ALongCauseIsBrokenIntoLinesInsideTheGrid) {
    setTextColour(brightestIndex);
    std::string why =
        "the words of this cause run on for far longer than one row of the box can hold, "
        "and one of them is Averyveryverylongwordthatcannotbebrokenanywhere";
    showSaveFailure(why);
    ASSERT_EQ(host.framesAtPolls.size(), 1u);
    // Nothing lost and nothing out of order, however the lines were broken.
    std::string text = noticeText(host.framesAtPolls[0]);
    std::erase(text, ' ');
    std::erase(why, ' ');
    EXPECT_EQ(text, "NOTSAVED:" + why + "PRESSAKEY");
}

} // namespace
