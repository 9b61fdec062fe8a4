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
        UsageCase{"render needs a file", {"render"}, 2, "tesseragrapher render: no picture given"},
        UsageCase{"render takes one picture", {"render", "a.ans", "b.ans"}, 2, "one picture"},
        UsageCase{"render never writes its PNG over its input",
                  {"render", "a.ans", "-o", "a.ans"},
                  2,
                  "the PNG would be written over its picture"},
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
    std::vector<uint8_t> first = readBytes(dir.work / "CAT.ANS.png");
    ASSERT_GT(first.size(), 8u);
    EXPECT_EQ(std::string(first.begin() + 1, first.begin() + 4), "PNG");

    // A second render leaves the first PNG alone, and says how to replace it.
    writeFile(dir.work / "CAT.ANS.png", "kept");
    r = runProgramIn(dir.work, {program().string(), "render", "CAT.ANS"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, "tesseragrapher: CAT.ANS.png: File exists (--force writes over it)\n");
    EXPECT_EQ(readText(dir.work / "CAT.ANS.png"), "kept");
    r = runProgramIn(dir.work, {program().string(), "render", "--force", "--aspect", "CAT.ANS",
                                "-o", "CAT.ANS.png"});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(readText(dir.work / "CAT.ANS.png"), "kept");
}

TEST(RenderCommand, SavesOfOnePictureGiveAPngEach) {
    // The interactive save's sequence: CAT.ANS, CAT.AN0, CAT.AN1 ... each its own PNG, as
    // convert --png names them.
    TempDir dir;
    for (const char* name : {"CAT.ANS", "CAT.AN0", "CAT.AN1"})
        fs::copy_file(picture("wizard-80x25.ANS"), dir.work / name);
    for (const char* name : {"CAT.ANS", "CAT.AN0", "CAT.AN1"}) {
        ProgramResult r = runProgramIn(dir.work, {program().string(), "render", name});
        EXPECT_EQ(r.status, 0) << name << ": " << r.errors;
        EXPECT_TRUE(fs::exists(dir.work / (std::string(name) + ".png"))) << name;
    }
}

} // namespace
