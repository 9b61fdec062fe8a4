// Names made to drive a terminal, given to the commands in a real one (tmux): the terminal's
// title stays, and every message stays on its line.
#include "tests/convert/pictures.h"
#include "tests/support/support.h"
#include "tests/terminal/tmux.h"

#include <gtest/gtest.h>

namespace {

TEST(HostileNames, ABatchOnATerminalNeitherRetitlesItNorSplitsItsLines) {
    TempDir dir;
    for (int i = 0; i < 6; ++i)
        writeFile(dir.work / ("p" + std::to_string(i) + ".gif"),
                  makeGif(pictureCases()[size_t(i % 2)].gif));
    // A name that sets the title (written by -v), one that clears the screen and one with a
    // line end in it (no pictures, named in failures), and a missing one for render.
    writeFile(dir.work / "x\x1b]2;PWNED\a.gif", makeGif(pictureCases()[0].gif));
    writeFile(dir.work / "y\x1b[2J.gif", "no picture");
    writeFile(dir.work / "two\nlines.gif", "no picture");
    std::string program = buildPath("tesseragrapher").string();
    Tmux tmux(200, 40, dir.work,
              "printf '\\033]2;before\\007'; " + program +
                  " convert -q -v -j 2 *.gif; echo status=$?; " + program +
                  " render 'gone'\"$(printf '\\033')\"'[2J.ans'; echo render=$?; sleep 60");
    ASSERT_TRUE(waitUntil([&] { return tmux.text().find("render=") != std::string::npos; }))
        << tmux.text();
    EXPECT_EQ(tmux.query("#{pane_title}"), "before");
    std::string text = tmux.text();
    for (const std::string& line :
         {std::string("'x'$'\\033'']2;PWNED'$'\\a''.ANS'"),
          std::string("tesseragrapher: 'y'$'\\033''[2J.gif': not a picture file"),
          std::string("tesseragrapher: 'two'$'\\n''lines.gif': not a picture file"),
          std::string("tesseragrapher: 'gone'$'\\033''[2J.ans': No such file or directory"),
          std::string("status=1"), std::string("render=1")})
        EXPECT_NE(text.find(line + "\n"), std::string::npos) << line << "\n" << text;
    EXPECT_NE(text.find("p0.ANS\n"), std::string::npos) << "the screen was not cleared";
}

} // namespace
