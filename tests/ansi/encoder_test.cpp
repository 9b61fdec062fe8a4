// The saved file byte for byte, in the test's own process and on the real file system.
#include "library/encoder.h"
#include "tests/ansi/ansi_fixture.h"
#include "viewer/preview.h"
#include "viewer/save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

const std::string opening = "\x1b[0;30;40m";
const std::string closing = "\x1b[0;37;40m\r\n";
// One byte per shade code: 1 is the full block, 2 dark, 3 medium and 4 light.
const std::string full = "\xDB", dark = "\xB2", medium = "\xB1", light = "\xB0";

std::string blocks(int n) {
    return std::string(size_t(n), '\xDB');
}

// Every foreground on every background, in a dark shade so that both show, read back by pyte
// and rendered by ansilove (check_ansi.py): the colour codes are the ones those readers take
// for the cell's colours, whatever order the writer keeps them in.
TEST_F(AnsiWriter, EveryColourPairReadsBackAsItsColoursInPyteAndAnsilove) {
    std::vector<Cell> cells;
    for (int16_t b = 0; b < 8; ++b) {
        for (int16_t f = 0; f < 16; ++f)
            cells.push_back({f, b, 2});
    }
    placeCells(cells);
    saveAnsiPicture();
    std::ostringstream expected;
    for (int row = 0; row < 50; ++row) {
        for (int col = 0; col < 79; ++col) {
            size_t at = size_t(row) * 79 + size_t(col);
            Cell c = at < cells.size() ? cells[at] : blackCell;
            expected << c.f << "," << c.b << "," << c.s << " ";
        }
        expected << "\n";
    }
    writeFile(dir.out / "CAT.cells", expected.str());
    ProgramResult check =
        runProgramIn(dir.out, {"/usr/bin/python3", TG_SOURCE_DIR "/tests/ansi/check_ansi.py",
                               (dir.work / "CAT.ANS").string(), (dir.out / "CAT.cells").string(),
                               "50", dir.out.string()});
    EXPECT_EQ(check.status, 0) << check.output << check.errors;
}

// Cells placed in reading order from a starting column of row 0 (running on into row 1), the
// rest black; the bytes expected from the first placed cell on. Black full blocks before it
// need no sequence, so the expected bytes begin at the opening sequence plus one byte a cell.
struct SequenceCase {
    const char* what;
    // Also the number of black full blocks expected between the opening sequence and the tested
    // bytes.
    int startCol;
    std::vector<Cell> cells;
    // Only this much of what follows is compared, so the black cells after the last placed one are
    // left out, along with any sequence they need.
    std::string expected;
};

// Each case runs as its own test with a new fixture, so colour indices and saved files start
// afresh.
class Sequences : public AnsiWriter, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(Sequences, CellsGiveTheseBytes) {
    const SequenceCase& c = GetParam();
    placeCells(c.cells, c.startCol);
    saveAnsiPicture();
    std::string file = saved("CAT.ANS");
    std::string before = opening + blocks(c.startCol);
    ASSERT_GE(file.size(), before.size() + c.expected.size());
    EXPECT_EQ(file.substr(0, before.size()), before);
    EXPECT_EQ(file.substr(before.size(), c.expected.size()), c.expected) << c.what;
}

// The first case traced: seven cells from column 72 fill the row to column 78. From black on
// black, {4, 1, 3} needs 31;44. {12, 1, 2} is the same colour made bright, so 1 alone. {2, 0, 4}
// drops bold, which takes a 0 reset, so both colours follow it. {2, 6, 2} changes only the
// background, 43. {11, 6, 3} needs 1;36, and {12, 12, 1} gives 31;52, its foreground being 12 - 8
// = 4, ANSI 1. The row ends on a foreground other than 0, so 0;30 precedes the line end.
INSTANTIATE_TEST_SUITE_P(
    ColourChanges, Sequences,
    ::testing::Values(
        SequenceCase{
            "one cell of every kind of change, the row ending bold",
            72,
            {{0, 0, 1}, {4, 1, 3}, {12, 1, 2}, {2, 0, 4}, {2, 6, 2}, {11, 6, 3}, {12, 12, 1}},
            full + "\x1b[31;44m" + medium + "\x1b[1m" + dark + "\x1b[0;32;40m" + light +
                "\x1b[43m" + dark + "\x1b[1;36m" + medium + "\x1b[31;52m" + full +
                "\x1b[0;30m\r\n"},
        SequenceCase{"a first cell other than black on black gets a sequence first",
                     0,
                     {{0, 1, 2}},
                     "\x1b[44m" + dark},
        SequenceCase{"a row ending on foreground 0 keeps its background into the next row",
                     78,
                     {{0, 1, 2}, {0, 1, 3}},
                     "\x1b[44m" + dark + "\r\n" + medium},
        SequenceCase{"after the line-end reset the same background is written again",
                     78,
                     {{4, 1, 2}, {0, 1, 3}},
                     "\x1b[31;44m" + dark + "\x1b[0;30m\r\n\x1b[44m" + medium},
        SequenceCase{
            "a bright full block from black on black", 0, {{12, 12, 1}}, "\x1b[1;31;52m" + full},
        SequenceCase{"bright to dark writes the unchanged background too",
                     0,
                     {{12, 1, 2}, {2, 1, 2}},
                     "\x1b[1;31;44m" + dark + "\x1b[0;32;44m" + dark},
        SequenceCase{"the same colours again write nothing",
                     0,
                     {{4, 1, 3}, {4, 1, 2}, {4, 1, 4}},
                     "\x1b[31;44m" + medium + dark + light},
        SequenceCase{"bold alone, with a new background",
                     0,
                     {{4, 1, 2}, {12, 2, 2}},
                     "\x1b[31;44m" + dark + "\x1b[1;42m" + dark},
        SequenceCase{"only the background differs, also from bright",
                     0,
                     {{12, 1, 2}, {12, 5, 3}, {12, 12, 1}, {12, 0, 4}},
                     "\x1b[1;31;44m" + dark + "\x1b[45m" + medium + "\x1b[52m" + full + "\x1b[40m" +
                         light},
        SequenceCase{"every foreground code from dark to dark",
                     0,
                     {{1, 0, 2},
                      {2, 0, 2},
                      {3, 0, 2},
                      {4, 0, 2},
                      {5, 0, 2},
                      {6, 0, 2},
                      {7, 0, 2},
                      {0, 7, 2}},
                     "\x1b[34m" + dark + "\x1b[32m" + dark + "\x1b[36m" + dark + "\x1b[31m" + dark +
                         "\x1b[35m" + dark + "\x1b[33m" + dark + "\x1b[37m" + dark + "\x1b[30;47m" +
                         dark},
        SequenceCase{"every bright full block, codes 48..55 as computed",
                     71,
                     {{8, 8, 1},
                      {9, 9, 1},
                      {10, 10, 1},
                      {11, 11, 1},
                      {12, 12, 1},
                      {13, 13, 1},
                      {14, 14, 1},
                      {15, 15, 1}},
                     "\x1b[1;48m" + full + "\x1b[34;49m" + full + "\x1b[32;50m" + full +
                         "\x1b[36;51m" + full + "\x1b[31;52m" + full + "\x1b[35;53m" + full +
                         "\x1b[33;54m" + full + "\x1b[37;55m" + full + "\x1b[0;30m\r\n"},
        SequenceCase{"bright to bright of another colour",
                     0,
                     {{9, 2, 3}, {14, 2, 3}, {14, 3, 4}},
                     "\x1b[1;34;42m" + medium + "\x1b[33m" + medium + "\x1b[46m" + light}));

// The whole file when every cell is black: opening, rows of 79 full blocks, closing.
std::string allBlack(int rows) {
    // The opening is 10 bytes, each row 79 + 2 and the closing 12: 50 rows give 10 + 4050 + 12 =
    // 4072, and 25 rows give 10 + 2025 + 12 = 2047.
    std::string file = opening;
    for (int i = 0; i < rows; ++i)
        file += blocks(79) + "\r\n";
    return file + closing;
}

TEST_F(AnsiWriter, AllBlackInTheFiftyLineLayoutIs4072Bytes) {
    saveAnsiPicture();
    std::string file = saved("CAT.ANS");
    EXPECT_EQ(file.size(), 4072u);
    EXPECT_EQ(file, allBlack(50));
    expectGolden(file, "ansi/black-80x50.ANS");
}

TEST_F(AnsiWriter, AllBlackInTheTwentyFiveLineLayoutIs2047Bytes) {
    ViewState.rowStep = 2;
    saveAnsiPicture();
    std::string file = saved("CAT.ANS");
    EXPECT_EQ(file.size(), 2047u);
    EXPECT_EQ(file, allBlack(25));
    expectGolden(file, "ansi/black-80x25.ANS");
}

// A picture that changes colour at almost every cell, so that every line is long.
Cell busyCell(int col, int row) {
    static const Cell kinds[] = {{4, 1, 3}, {12, 1, 2},  {2, 0, 4}, {11, 6, 3}, {12, 12, 1},
                                 {0, 7, 2}, {15, 15, 1}, {8, 3, 4}, {1, 1, 1}};
    // Each column moves the index on by 5 + row, modulo 9: row 0 goes 0, 5, 1, 6. Where 5 + row is
    // a multiple of 9, as in row 4, the whole row is one kind.
    return kinds[(col * 5 + row * 3 + col * row) % 9];
}

TEST_F(AnsiWriter, EveryLineHas79CellsAndTheFileEndsWithItsClosingLine) {
    paintCells(busyCell);
    for (int16_t rowStep : {1, 2}) {
        SCOPED_TRACE(rowStep);
        // Set on each pass, since a save puts the row step back to 1; the first file has 50 lines
        // and the second 25.
        ViewState.rowStep = rowStep;
        saveAnsiPicture();
    }
    for (auto [name, lines] : {std::pair{"CAT.ANS", 50}, std::pair{"CAT.AN0", 25}}) {
        std::string file = saved(name);
        ASSERT_GT(file.size(), closing.size()) << name;
        EXPECT_EQ(file.substr(0, opening.size()), opening);
        EXPECT_EQ(file.substr(file.size() - closing.size()), closing);
        // The closing line ends in a line break too, hence one more than the rows of cells.
        EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), lines + 1) << name;
        EXPECT_EQ(std::count(file.begin(), file.end(), '\r'), lines + 1) << name;
        EXPECT_EQ(std::count(file.begin(), file.end(), '\x1a'), 0) << name;
        // Counting the cell characters of each line: everything outside the sequences.
        size_t start = opening.size();
        for (int line = 0; line < lines; ++line) {
            size_t end = file.find("\r\n", start);
            int characters = 0;
            for (size_t i = start; i < end; ++i) {
                // Jumps to the m that ends the sequence, and the loop's ++i then steps past it, so
                // a 0;30 reset before the line end adds nothing to the 79.
                if (file[i] == '\x1b')
                    i = file.find('m', i);
                else
                    ++characters;
            }
            EXPECT_EQ(characters, 79) << name << " line " << line;
            start = end + 2;
        }
    }
}

TEST_F(AnsiWriter, ASaveEndsAtZoomZeroInTheFiftyLineLayoutWithTheCentreKept) {
    paintCells(busyCell);
    // These values all differ from the fixture's and from what a save resets, so that a setting
    // put back can be told from one merely left alone.
    ViewState.zoom = 2;
    ViewState.rowStep = 2;
    ViewState.centreX = 150;
    ViewState.centreY = 90;
    PaletteMode = 2;
    saveAnsiPicture();
    EXPECT_EQ(ViewState.zoom, 0);
    EXPECT_EQ(ViewState.rowStep, 1);
    EXPECT_EQ(ViewState.centreX, 150);
    EXPECT_EQ(ViewState.centreY, 90);
    EXPECT_EQ(PaletteMode, 2);
    EXPECT_TRUE(machine().mouse.pointerVisible());
    EXPECT_TRUE(host.framesAtPolls.empty()) << "a save that works waits for nothing";
    // The screen is the preview as a redraw in that state draws it, the wait box gone.
    Frame after = frame();
    redrawPreview();
    EXPECT_EQ(after, frame());
    std::string file = saved("CAT.ANS");
    // 25 rows and the closing line: the file has the layout that held when the save began, though
    // the row step is 1 by now.
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 26);
}

TEST_F(AnsiWriter, TwoSavesInARowGoToTheFirstTwoNames) {
    saveAnsiPicture();
    saveAnsiPicture();
    EXPECT_EQ(
        directoryContents(dir.work),
        (std::map<std::string, std::string>{{"CAT.ANS", allBlack(50)}, {"CAT.AN0", allBlack(50)}}));
}

TEST_F(AnsiWriter, TheFileLandsBesideThePictureUnderTheNameAsTyped) {
    fs::create_directories(dir.work / "PICS");
    // The backslash separates directories as in DOS, and pics finds PICS whatever its case; the
    // file keeps the typed cat in lower case and gains .ANS.
    pictureName = "pics\\cat";
    saveAnsiPicture();
    EXPECT_EQ(directoryContents(dir.work / "PICS"),
              (std::map<std::string, std::string>{{"cat.ANS", allBlack(50)}}));
}

TEST_F(AnsiWriter, ANameTakenAfterTheSearchIsLeftAloneAndTheNextIsUsed) {
    // The search sees neither a directory nor a link to nothing, but both hold their names, as
    // a file made by someone else between the search and the creation would.
    fs::create_directory(dir.work / "CAT.ANS");
    // The lower-case link still stands in the way of CAT.AN0, because names are matched without
    // regard to case; the save therefore goes on to CAT.AN1.
    fs::create_symlink("NOWHERE", dir.work / "cat.an0");
    auto before = directoryContents(dir.work);
    saveAnsiPicture();
    auto after = directoryContents(dir.work);
    // Compared before the lookups below, as operator[] adds an entry for a name it does not find.
    EXPECT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after["CAT.ANS"], "directory");
    EXPECT_EQ(after["cat.an0"], "symlink to NOWHERE");
    EXPECT_EQ(after["CAT.AN1"], allBlack(50));
    EXPECT_TRUE(host.framesAtPolls.empty());
}

} // namespace
