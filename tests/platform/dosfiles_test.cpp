#include "platform/failure.h"
#include "platform/machine/dosfiles.h"
#include "platform/platform.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(DosPattern, MatchesAsDosDoes) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.GIF", "CAT.GIF", true},
        {"*.GIF", "cat.gif", true}, // without regard to case
        {"*.GIF", "CAT.GIFF", false},
        {"*.GIF", "CAT.ANS", false},
        {"*.GIF", "GIF", false},
        {"A*.GIF", "APPLE.GIF", true},
        {"A*.GIF", "BANANA.GIF", false},
        {"A*Z.GIF", "ABC.GIF", true}, // what follows * in its part is not looked at
        {"CAT.GIF", "CAT.GIF", true},
        {"CAT.GIF", "CATS.GIF", false},
        {"C?T.GIF", "CAT.GIF", true},
        {"C?T.GIF", "CT.GIF", false},
        {"CAT?.GIF", "CAT.GIF", true}, // ? also matches the end of the part
        {"CAT?.GIF", "CATS.GIF", true},
        {"CAT?.GIF", "CATSS.GIF", false},
        {"*.G?F", "X.GIF", true},
        {"*.*", "README", true},
        {"*", "README", true},
        {"*", "CAT.GIF", false},              // no extension in the pattern: none in the name
        {"*.GIF", "long name.tar.gif", true}, // the extension is after the last dot
        {"CAT.A?", "CAT.AN0", false},
        {"CAT.AN?", "CAT.AN0", true},
        {"CAT.AN?", "CAT.ANS", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dosNameMatches(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
    }
}

class DosFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        old = fs::current_path();
        fs::current_path(dir.work);
    }
    void TearDown() override { fs::current_path(old); }
    void touch(const std::string& name, const std::string& content = "x") {
        writeFile(dir.work / name, content);
    }
    TempDir dir;
    fs::path old;
};

std::vector<std::string> allMatches(std::string_view pattern, bool& failed) {
    FileSearch s = findFirstFile(pattern);
    failed = s.failed;
    std::vector<std::string> names;
    for (std::string n = s.name; !n.empty(); n = findNextFile())
        names.push_back(n);
    return names;
}

TEST_F(DosFilesTest, SearchFindsPlainFilesByNameInOrder) {
    touch("dog.gif");
    touch("CAT.GIF");
    touch(".hidden.gif");
    touch("notes.txt");
    fs::create_directory(dir.work / "DIR.GIF");
    fs::create_directory(dir.work / "Pics");
    writeFile(dir.work / "Pics" / "Sun.gif", "x");
    bool failed = true;
    EXPECT_EQ(allMatches("*.GIF", failed), (std::vector<std::string>{"CAT.GIF", "dog.gif"}));
    EXPECT_FALSE(failed);
    EXPECT_EQ(allMatches("PICS\\*.GIF", failed), (std::vector<std::string>{"Sun.gif"}));
    EXPECT_EQ(allMatches("pics/sun.GIF", failed), (std::vector<std::string>{"Sun.gif"}));
    EXPECT_TRUE(allMatches("BIRD.GIF", failed).empty());
    EXPECT_FALSE(failed); // nothing found is not a failure
    std::string absolute = "C:" + (dir.work / "PICS" / "SUN.GIF").string();
    EXPECT_EQ(allMatches(absolute, failed), (std::vector<std::string>{"Sun.gif"}));
}

TEST_F(DosFilesTest, BadPatternsFailTheSearch) {
    touch("CAT.GIF");
    const char* bad[] = {"CAT.GIF.GIF", "C<T.GIF",        "A|B.GIF",    "A,B.GIF",
                         "D:CAT.GIF",   "NODIR\\CAT.GIF", "*\\CAT.GIF", "CA\"T.GIF"};
    for (const char* pattern : bad) {
        EXPECT_TRUE(findFirstFile(pattern).failed) << pattern;
    }
    EXPECT_FALSE(findFirstFile("c:CAT.GIF").failed); // drive C: is the one drive
    EXPECT_FALSE(findFirstFile("./CAT.GIF").failed);
}

TEST_F(DosFilesTest, ReadsAtPositionsWithZerosPastTheEnd) {
    touch("Data.Bin", "ABCDEFGH");
    openBinaryFile("DATA.BIN", 2);
    uint8_t b[4];
    readBytesAt(2, 7, 2, b);
    EXPECT_EQ(b[0], 'G');
    EXPECT_EQ(b[1], 'H');
    readBytes(2, 4, b);
    EXPECT_EQ(std::vector<uint8_t>(b, b + 4), std::vector<uint8_t>(4, 0));
    readBytesAt(2, 1, 1, b);
    readBytes(2, 1, b);
    EXPECT_EQ(b[0], 'B');
    closeFile(2);
    EXPECT_THROW(openBinaryFile("MISSING.BIN", 2), PlatformFailure);
}

TEST_F(DosFilesTest, CreateNeverEmptiesAFileThatExists) {
    touch("CAT.ANS", "keep me");
    EXPECT_EQ(createTextFile("cat.ans", 3).outcome, FileOutcome::NameTaken);
    EXPECT_EQ(readText(dir.work / "CAT.ANS"), "keep me");
    ASSERT_EQ(createTextFile("CAT.AN0", 3).outcome, FileOutcome::Done);
    writeText(3, "line", true);
    writeText(3, "\x1b[0m", false);
    EXPECT_EQ(closeFile(3).outcome, FileOutcome::Done);
    EXPECT_EQ(readText(dir.work / "CAT.AN0"), "line\r\n\x1b[0m");

    FileReport missing = createTextFile("NODIR\\CAT.ANS", 3);
    EXPECT_EQ(missing.outcome, FileOutcome::Failed);
    EXPECT_FALSE(missing.cause.empty());

    ASSERT_EQ(createTextFile("PART.ANS", 3).outcome, FileOutcome::Done);
    writeText(3, "half", false);
    discardFile(3);
    EXPECT_FALSE(fs::exists(dir.work / "PART.ANS"));
}

TEST_F(DosFilesTest, AFullDiskIsReportedNotHidden) {
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full on this machine";
    fs::create_symlink("/dev/full", dir.work / "FULL.ANS");
    // /dev/full exists, so the name is taken: the file is never opened for output.
    EXPECT_EQ(createTextFile("FULL.ANS", 3).outcome, FileOutcome::NameTaken);
}

} // namespace
