// The 101 output names and the choice of the first free one, on the real file system.
#include "ansi/naming.h"
#include "tests/ansi/ansi_fixture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The 101 endings are one .ANS, ten of one digit and ninety of two. The set shrinks if an ending
// repeats, so its size proves that they all differ. After .ANS the number is n - 1: 10 gives .AN9,
// and 11 gives .A10, which drops the N to stay at four characters.
TEST(OutputEnding, RunsFromANSThroughOneDigitToTwoDigits) {
    std::set<std::string> seen;
    for (int16_t n = 0; n < outputEndingCount; ++n) {
        std::string e = outputEnding(n);
        EXPECT_EQ(e.size(), 4u) << e;
        seen.insert(e);
    }
    EXPECT_EQ(seen.size(), 101u);
    EXPECT_EQ(outputEnding(0), ".ANS");
    EXPECT_EQ(outputEnding(1), ".AN0");
    EXPECT_EQ(outputEnding(10), ".AN9");
    EXPECT_EQ(outputEnding(11), ".A10");
    EXPECT_EQ(outputEnding(100), ".A99");
}

// The present names are paths below the work directory. An empty expected name means that no name
// is free.
struct NamingCase {
    const char* what;
    std::vector<std::string> present;
    std::string pictureName;
    std::string expected;
};

std::vector<std::string> allNames(const std::string& base) {
    std::vector<std::string> names;
    for (int16_t n = 0; n < outputEndingCount; ++n)
        names.push_back(base + outputEnding(n));
    return names;
}

// The missing name must match an entry exactly, case included, or nothing is erased and the list
// still holds the full sequence.
std::vector<std::string> allBut(const std::string& base, const std::string& missing) {
    std::vector<std::string> names = allNames(base);
    std::erase(names, missing);
    return names;
}

class Naming : public AnsiWriter, public ::testing::WithParamInterface<NamingCase> {};

TEST_P(Naming, FirstFreeName) {
    const NamingCase& c = GetParam();
    fs::create_directories(dir.work / "PICS");
    for (const std::string& name : c.present)
        writeFile(dir.work / name, "taken");
    // Listed after the taken files are made, so that a file which the choice itself created would
    // show as a difference.
    auto before = directoryContents(dir.work);
    EXPECT_EQ(chooseOutputName(c.pictureName), c.expected) << c.what;
    EXPECT_EQ(directoryContents(dir.work), before) << "the choice opens nothing";
}

// In the gap case .ANS, .AN0 and .AN1 are passed over and .AN2 is taken, although .AN3 exists
// beyond it. The last case finds PICS/CAT.ANS from pics\Cat, so the match ignores case and takes
// the backslash as a separator, yet the answer keeps the user's spelling.
INSTANTIATE_TEST_SUITE_P(
    Sequence, Naming,
    ::testing::Values(
        NamingCase{"nothing there", {}, "CAT", "CAT.ANS"},
        NamingCase{"the first name taken", {"CAT.ANS"}, "CAT", "CAT.AN0"},
        NamingCase{"names are compared without regard to case", {"cat.ans"}, "CAT", "CAT.AN0"},
        NamingCase{"one digit used up",
                   {"CAT.ANS", "CAT.AN0", "CAT.AN1", "CAT.AN2", "CAT.AN3", "CAT.AN4", "CAT.AN5",
                    "CAT.AN6", "CAT.AN7", "CAT.AN8", "CAT.AN9"},
                   "CAT",
                   "CAT.A10"},
        NamingCase{"a gap is filled before any higher name",
                   {"CAT.ANS", "CAT.AN0", "CAT.AN1", "CAT.AN3"},
                   "CAT",
                   "CAT.AN2"},
        NamingCase{"only the last name free", allBut("CAT", "CAT.A99"), "CAT", "CAT.A99"},
        NamingCase{"every name taken", allNames("CAT"), "CAT", ""},
        NamingCase{
            "another picture's files do not count", {"DOG.ANS", "CATS.ANS"}, "CAT", "CAT.ANS"},
        NamingCase{"the picture's own directory, spelt as typed",
                   {"PICS/CAT.ANS"},
                   "pics\\Cat",
                   "pics\\Cat.AN0"}));

} // namespace
