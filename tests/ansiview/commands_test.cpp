// The show and render commands as a user runs them: their arguments, exit statuses and
// messages, and the files they leave.
#include "tests/support/support.h"

#include <gtest/gtest.h>

namespace {

fs::path program() {
    return buildPath("tesseragrapher");
}

fs::path picture(const std::string& name) {
    return fs::path(TG_SOURCE_DIR) / "tests/ansiview/pictures" / name;
}

struct UsageCase {
    const char* why;
    std::vector<std::string> arguments;
    int status;
    std::string errorPart; // a part of standard error, or empty for none at all
};

class CommandLine : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CommandLine, ExitsAndSays) {
    const UsageCase& c = GetParam();
    TempDir dir;
    std::vector<std::string> argv = {program().string()};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    ProgramResult r = runProgramIn(dir.work, argv);
    EXPECT_EQ(r.status, c.status) << c.why << "\n" << r.errors;
    if (c.errorPart.empty())
        EXPECT_EQ(r.errors, "") << c.why;
    else
        EXPECT_NE(r.errors.find(c.errorPart), std::string::npos) << c.why << ": " << r.errors;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CommandLine,
    ::testing::Values(
        UsageCase{"show needs a file", {"show"}, 2, "usage: tesseragrapher show"},
        UsageCase{"show knows 24 and 16 colours only",
                  {"show", "--colors", "8", "x.ans"},
                  2,
                  "--colors takes 24 or 16"},
        UsageCase{
            "an unknown option is a usage error", {"show", "-x", "a"}, 2, "unknown option -x"},
        UsageCase{"a missing file is named with its reason",
                  {"show", "MISSING.ANS"},
                  1,
                  "tesseragrapher: MISSING.ANS: No such file or directory"},
        UsageCase{
            "a directory is no picture", {"show", "."}, 1, "tesseragrapher: .: Is a directory"},
        UsageCase{"render needs a file", {"render"}, 2, "usage: tesseragrapher render"},
        UsageCase{"render takes one picture", {"render", "a.ans", "b.ans"}, 2, "one picture"},
        UsageCase{"render never writes its PNG over its input",
                  {"render", "a.ans", "-o", "a.ans"},
                  2,
                  "usage"},
        UsageCase{"help goes to standard output", {"render", "--help"}, 0, ""},
        UsageCase{"so does the version", {"show", "--version"}, 0, ""}));

TEST(ShowCommand, WritesEveryFileInTurnAndNoSauce) {
    TempDir dir;
    ProgramResult r = runProgramIn(dir.work, {program().string(), "show", "--colors=16",
                                              picture("narrow.ans").string(),
                                              picture("cursor-art.ans").string()});
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.output.find("\x1b[0;96;41mabcdefghijklmnopqrstuvwxyzabcdefghijklmn\x1b[0m\r\n"),
              std::string::npos)
        << "the narrow picture wraps at its 40 columns";
    EXPECT_NE(r.output.find("TESSERAGRAPHER"), std::string::npos);
    EXPECT_EQ(r.output.find("SAUCE"), std::string::npos);
    EXPECT_EQ(r.output.find("Cursor codes"), std::string::npos) << "the record's title";
    EXPECT_EQ(r.output.find("\xe2\x86\x92"), std::string::npos) << "byte 26 shown as an arrow";
}

TEST(RenderCommand, NamesThePngAfterThePictureAndKeepsExistingFiles) {
    TempDir dir;
    fs::copy_file(picture("wizard-80x25.ANS"), dir.work / "CAT.ANS");
    ProgramResult r = runProgramIn(dir.work, {program().string(), "render", "CAT.ANS"});
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.output, "");
    std::vector<uint8_t> first = readBytes(dir.work / "CAT.png");
    ASSERT_GT(first.size(), 8u);
    EXPECT_EQ(std::string(first.begin() + 1, first.begin() + 4), "PNG");

    // A second render leaves the first PNG alone, and says how to replace it.
    writeFile(dir.work / "CAT.png", "kept");
    r = runProgramIn(dir.work, {program().string(), "render", "CAT.ANS"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, "tesseragrapher: CAT.png: File exists (--force writes over it)\n");
    EXPECT_EQ(readText(dir.work / "CAT.png"), "kept");
    r = runProgramIn(dir.work, {program().string(), "render", "--force", "--aspect", "CAT.ANS",
                                "-o", "CAT.png"});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(readText(dir.work / "CAT.png"), "kept");
}

// The bad files of tests/ansiview/bad and pictures made here: a PNG's size follows what the
// file holds, and one past the pixel budget is refused before anything is written.
struct BoundCase {
    const char* why;
    std::string file; // a file of tests/ansiview/bad, or the bytes of one when it starts "="
    std::vector<std::string> options;
    int status;
    std::string errorPart;
    int width, height; // the PNG's, when one is written
};

class RenderBounds : public ::testing::TestWithParam<BoundCase> {};

TEST_P(RenderBounds, ThePngFollowsTheBytes) {
    const BoundCase& c = GetParam();
    TempDir dir;
    if (c.file.starts_with("="))
        writeFile(dir.work / "art.ans", c.file.substr(1));
    else
        fs::copy_file(fs::path(TG_SOURCE_DIR) / "tests/ansiview/bad" / c.file,
                      dir.work / "art.ans");
    std::vector<std::string> argv = {program().string(), "render", "art.ans"};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    ProgramResult r = runProgramIn(dir.work, argv);
    EXPECT_EQ(r.status, c.status) << c.why << "\n" << r.errors;
    if (c.errorPart.empty()) {
        EXPECT_EQ(r.errors, "") << c.why;
    } else {
        EXPECT_NE(r.errors.find(c.errorPart), std::string::npos) << c.why << ": " << r.errors;
    }
    if (c.status != 0) {
        EXPECT_FALSE(fs::exists(dir.work / "art.png")) << c.why;
        return;
    }
    std::vector<uint8_t> png = readBytes(dir.work / "art.png");
    ASSERT_GE(png.size(), 24u) << c.why;
    auto number = [&png](size_t at) {
        return int(png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]);
    };
    EXPECT_EQ(number(16), c.width) << c.why;
    EXPECT_EQ(number(20), c.height) << c.why;
}

INSTANTIATE_TEST_SUITE_P(
    Render, RenderBounds,
    ::testing::Values(
        BoundCase{"33 bytes of far moves: two screens of lines, not 5,000",
                  "far-moves.ans",
                  {},
                  0,
                  "",
                  640,
                  100 * 16},
        BoundCase{"a SAUCE width of 1,000 is clipped to 160 columns, and said so",
                  "sauce-width-1000-far-position.ans",
                  {},
                  0,
                  "art.ans: warning: the SAUCE record's width of 1000 columns is wider than ANSI "
                  "art; only the first 160 are drawn",
                  1280,
                  16},
        BoundCase{"3,276 lines of 80 columns are within the budget",
                  "=" + std::string(3275, '\n') + "x",
                  {},
                  0,
                  "",
                  640,
                  3276 * 16},
        BoundCase{"the stretch of --aspect counts against the budget",
                  "=" + std::string(3275, '\n') + "x",
                  {"--aspect"},
                  1,
                  "art.png: too large for a PNG: 640 x 62899 pixels, more than 33554432",
                  0,
                  0}));

} // namespace
