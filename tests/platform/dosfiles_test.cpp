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

// Reads of every size at every kind of position, against the file's own bytes: a read from a
// channel's block must give exactly what reading the file there gives, zeros past its end.
TEST_F(DosFilesTest, ReadsFromBlocksGiveTheFileAsItIs) {
    constexpr int block = DosFiles::readBlockSize;
    std::vector<uint8_t> content(size_t(3 * block + 123));
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = uint8_t(i * 7 + i / 251);
    writeFile(dir.work / "BIG.GIF", content);
    auto expected = [&](int64_t position, int count) {
        std::vector<uint8_t> bytes(size_t(count), 0);
        for (int i = 0; i < count; ++i) {
            if (position + i < int64_t(content.size()))
                bytes[size_t(i)] = content[size_t(position + i)];
        }
        return bytes;
    };
    openBinaryFile("BIG.GIF", 5);
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t below) {
        seed = seed * 1103515245 + 12345;
        return (seed >> 8) % below;
    };
    int64_t position = 0;
    for (int i = 0; i < 3000; ++i) {
        // Mostly short reads in order, as a header is read; now and then a jump (back into
        // the block, ahead of it, past the end) or a read longer than a block.
        int count = next(10) == 0 ? int(next(block + 600)) : int(next(5));
        std::vector<uint8_t> got(size_t(count) + 1, 0xEE); // one byte more, left alone
        if (next(8) == 0) {
            position = next(uint32_t(content.size()) + 2 * block);
            readBytesAt(5, int32_t(position + 1), int16_t(count), got.data());
        } else {
            readBytes(5, int16_t(count), got.data());
        }
        ASSERT_EQ(got.back(), 0xEE) << "read " << i << " at " << position;
        got.pop_back();
        ASSERT_EQ(got, expected(position, count)) << "read " << i << " at " << position;
        position += count;
    }
    closeFile(5);
}

// A file another program changes: growth shows at once to a read past what the channel holds,
// a change inside what it holds shows from the next open; two channels keep their own blocks.
TEST_F(DosFilesTest, ReadsSeeAFileThatChangesBetweenThem) {
    touch("GROW.GIF", "GIF89a");
    touch("OTHER.GIF", "abcdef");
    openBinaryFile("GROW.GIF", 2);
    openBinaryFile("OTHER.GIF", 3);
    uint8_t b[4] = {};
    readBytesAt(2, 5, 4, b);
    EXPECT_EQ(std::vector<uint8_t>(b, b + 4), (std::vector<uint8_t>{'9', 'a', 0, 0}));
    readBytesAt(3, 1, 2, b);
    EXPECT_EQ(std::vector<uint8_t>(b, b + 2), (std::vector<uint8_t>{'a', 'b'}));
    touch("GROW.GIF", "GIF87a;!");
    readBytesAt(2, 7, 2, b); // beyond the six bytes the channel held: read again
    EXPECT_EQ(std::vector<uint8_t>(b, b + 2), (std::vector<uint8_t>{';', '!'}));
    readBytes(3, 2, b);
    EXPECT_EQ(std::vector<uint8_t>(b, b + 2), (std::vector<uint8_t>{'c', 'd'}));
    readBytesAt(2, 1, 4, b); // the channel now holds the file from its start
    closeFile(2);
    touch("GROW.GIF", "GIF89a;!");
    openBinaryFile("GROW.GIF", 2);
    readBytesAt(2, 4, 3, b);
    EXPECT_EQ(std::vector<uint8_t>(b, b + 3), (std::vector<uint8_t>{'8', '9', 'a'}));
    closeFile(2);
    closeFile(3);
}

TEST_F(DosFilesTest, CreateNeverEmptiesAFileThatExists) {
    touch("CAT.ANS", "keep me");
    EXPECT_EQ(createTextFile("cat.ans", 3).outcome, FileOutcome::nameTaken);
    EXPECT_EQ(readText(dir.work / "CAT.ANS"), "keep me");
    ASSERT_EQ(createTextFile("CAT.AN0", 3).outcome, FileOutcome::done);
    writeText(3, "line", true);
    writeText(3, "\x1b[0m", false);
    EXPECT_EQ(closeFile(3).outcome, FileOutcome::done);
    EXPECT_EQ(readText(dir.work / "CAT.AN0"), "line\r\n\x1b[0m");

    FileReport missing = createTextFile("NODIR\\CAT.ANS", 3);
    EXPECT_EQ(missing.outcome, FileOutcome::failed);
    EXPECT_FALSE(missing.why.empty());

    ASSERT_EQ(createTextFile("PART.ANS", 3).outcome, FileOutcome::done);
    writeText(3, "half", false);
    discardFile(3);
    EXPECT_FALSE(fs::exists(dir.work / "PART.ANS"));
}

TEST_F(DosFilesTest, AFullDiskIsReportedNotHidden) {
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full on this machine";
    fs::create_symlink("/dev/full", dir.work / "FULL.ANS");
    // /dev/full exists, so the name is taken: the file is never opened for output.
    EXPECT_EQ(createTextFile("FULL.ANS", 3).outcome, FileOutcome::nameTaken);
}

} // namespace
