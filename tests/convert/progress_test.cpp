// A batch on a terminal (tmux): its progress on standard error, with the failures above it.
#include "tests/convert/pictures.h"
#include "tests/support/support.h"
#include "tests/terminal/tmux.h"

#include <gtest/gtest.h>

namespace {

TEST(Progress, ABatchOnATerminalCountsItsPicturesWithFailuresAbove) {
    TempDir dir;
    std::string names;
    for (int i = 0; i < 8; ++i) {
        std::string name = "p" + std::to_string(i) + ".gif";
        // The names alternate between the first two cases, a full screen and a small picture.
        writeFile(dir.work / name, makeGif(pictureCases()[size_t(i % 2)].gif));
        names += " " + name;
    }
    // The echo marks the end of the batch and shows its status; the sleep keeps the terminal open
    // while its text is read.
    std::string command = buildPath("tesseragrapher").string() + " convert -j 2" + names +
                          " missing.gif; echo status=$?; sleep 60";
    Tmux tmux(100, 20, dir.work, command);
    ASSERT_TRUE(waitUntil([&] { return tmux.text().find("status=") != std::string::npos; }));
    std::vector<std::string> rows = lines(tmux.text());
    // The missing file counts as done, hence 9 of 9 from eight pictures, yet it turns the status
    // to 1.
    std::vector<std::string> wanted = {"tesseragrapher: missing.gif: No such file or directory",
                                       "converting: 9 of 9 pictures", "status=1"};
    // Stops the test here if rows are short, because the next line takes three without checking.
    ASSERT_GE(rows.size(), wanted.size()) << tmux.text();
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 3), wanted) << tmux.text();
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(fs::exists(dir.work / ("p" + std::to_string(i) + ".ANS")));
}

} // namespace
