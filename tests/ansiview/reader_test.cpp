// ANSI pictures read by ANSI.SYS's rules: the cursor and colour codes, line ends and wraps, and
// the SAUCE record.
#include "ansiview/picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Hand-built bytes go through readAnsiPicture, readSauce and AnsiPictureReading, and the rows,
// colours, sizes and record fields read are held against written-out values. Two parameterised
// tests run the tables, one for contents and one for the bounds on size, while the last test holds
// a reading fed in blocks against the whole one. The Sauce tests append a record from sauceRecord,
// which fills 128 bytes by position: numbers go low byte first, so 1000 columns become 232 and 3,
// and the font name is padded with zeros to 22 bytes. A longer name would wrap the unsigned
// padding count.
std::string sauceRecord(int width, int lines, const std::string& font, int flags = 0,
                        int comments = 0) {
    std::string r = "SAUCE00" + std::string(35 + 20 + 20, ' ') + "20261220" + std::string(4, '\0');
    r += char(1), r += char(1); // a character picture, ANSI
    r += char(width & 255), r += char(width >> 8), r += char(lines & 255), r += char(lines >> 8);
    r += std::string(4, '\0');
    r += char(comments), r += char(flags);
    r += font + std::string(22 - font.size(), '\0');
    return r;
}

// The characters of a row, up to the last one that is not a blank.
std::string rowText(const AnsiPicture& p, int row) {
    std::string text;
    for (int c = 0; c < p.columns; ++c)
        text += char(p.at(row, c).character);
    // For a row of blanks find_last_not_of gives npos, and npos + 1 is 0, so the text comes out
    // empty.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The attribute order swaps red and blue against the ANSI codes: code 31 is foreground 4, code 34
// is foreground 1, and bold adds 8.
struct CellCheck {
    int row, column;
    int foreground, background; // text-attribute order
};

struct ReadCase {
    const char* why;
    std::string bytes;
    std::vector<std::string> rows; // every row the picture has
    std::vector<CellCheck> cells = {};
};

class Reading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(Reading, GivesTheseCells) {
    const ReadCase& c = GetParam();
    AnsiPicture p = readAnsiPicture(c.bytes);
    std::vector<std::string> rows;
    for (int r = 0; r < p.rows; ++r)
        rows.push_back(rowText(p, r));
    EXPECT_EQ(rows, c.rows) << c.why;
    for (const CellCheck& k : c.cells) {
        // A missing row ends the test here, before at() is asked for a cell outside the picture.
        ASSERT_LT(k.row, p.rows) << c.why;
        const AnsiCell& cell = p.at(k.row, k.column);
        EXPECT_EQ(int(cell.foreground), k.foreground)
            << c.why << ": foreground at " << k.row << "," << k.column;
        EXPECT_EQ(int(cell.background), k.background)
            << c.why << ": background at " << k.row << "," << k.column;
    }
}

const std::string e = "\x1b[";

// After 1;32 the bold green is 2 + 8 = 10, on the red, 4, that the earlier 41 left in force. Under
// 32;44;7 the green 2 and the blue 1 change places. In the case of moves, abc leaves the cursor in
// column 3, 5D stops it at 0 for X, 2B puts Y at row 2, column 1, 9A stops at row 0 where Z covers
// the c, and 200C stops at column 79 for W.
INSTANTIATE_TEST_SUITE_P(
    AnsiSysRules, Reading,
    ::testing::Values(
        ReadCase{"CR LF ends a line; the reset colours are light grey on black",
                 "ab\r\ncd\r\n",
                 {"ab", "cd"},
                 {{0, 0, 7, 0}}},
        ReadCase{"a line feed alone goes down and keeps the column", "ab\ncd", {"ab", "  cd"}},
        ReadCase{"a line of 80 cells and CR LF is one line: no double wrap",
                 std::string(80, 'x') + "\r\ny\r\n",
                 {std::string(80, 'x'), "y"}},
        ReadCase{"a line longer than 80 cells wraps once",
                 std::string(85, 'x') + "\r\n",
                 {std::string(80, 'x'), "xxxxx"}},
        ReadCase{"30..37 and 40..47 in ANSI order; bold makes the foreground bright",
                 e + "34;41mA" + e + "1;32mB" + e + "0;33;46mC",
                 {"ABC"},
                 {{0, 0, 1, 4}, {0, 1, 10, 4}, {0, 2, 6, 3}}},
        ReadCase{"48..55 (the writer's bright full blocks) change nothing, even with others",
                 e + "1;31;52mA" + e + "53mB" + e + "44;55mC",
                 {"ABC"},
                 {{0, 0, 12, 0}, {0, 1, 12, 0}, {0, 2, 12, 1}}},
        ReadCase{"ESC[m and ESC[0m reset bold and both colours",
                 e + "1;33;44mA" + e + "mB" + e + "1;35mC" + e + "0mD",
                 {"ABCD"},
                 {{0, 1, 7, 0}, {0, 2, 13, 0}, {0, 3, 7, 0}}},
        ReadCase{"reverse swaps the colours; hidden shows the background's",
                 e + "32;44;7mA" + e + "0;31;43;8mB",
                 {"AB"},
                 {{0, 0, 1, 2}, {0, 1, 6, 6}}},
        ReadCase{"cursor position (row;column from 1, H and f) and forward skip cells",
                 e + "3;5HA" + e + "1;1fB" + e + "3CC",
                 {"B   C", "", "    A"}},
        ReadCase{"up, down and back; a move never leaves the screen's top or sides",
                 "abc" + e + "5DX" + e + "2BY" + e + "9AZ" + e + "200CW",
                 {"XbZ" + std::string(76, ' ') + "W", "", " Y"}},
        ReadCase{"save and restore the cursor's position",
                 "ab" + e + "s" + e + "2;10Hx" + e + "uc",
                 {"abc", "         x"}},
        ReadCase{
            "2J clears the screen and homes the cursor", "old\r\nlines" + e + "2Jnew", {"new"}},
        ReadCase{"K erases to the end of the line in the current colours",
                 "abcdef" + e + "3D" + e + "42m" + e + "K" + e + "K",
                 {"abc"},
                 {{0, 3, 7, 2}, {0, 79, 7, 2}, {0, 2, 7, 0}}},
        ReadCase{"a tab goes to the next multiple of 8; backspace goes back a cell",
                 "a\tb\bc",
                 {"a       c"}},
        ReadCase{"control bytes other than the cursor's are the PC's glyphs; the bell is not",
                 "\x03\x07\x10\x1b",
                 {"\x03\x10"}},
        ReadCase{"byte 26 ends the picture", "shown\x1anot shown", {"shown"}},
        ReadCase{"unknown sequences and mode settings are read and ignored",
                 e + "?7h" + e + "=7la" + e + "6nb" + e + "1;2;3zc",
                 {"abc"}},
        ReadCase{"the program's own layout: 79 cells a row and the closing line",
                 e + "0;30;40m" + std::string(79, '\xDB') + "\r\n" + std::string(79, '\xB0') +
                     "\r\n" + e + "0;37;40m\r\n",
                 {std::string(79, '\xDB'), std::string(79, '\xB0')}}));

TEST(Sauce, GivesWidthFontAndFlagsAndIsNeverShown) {
    std::string picture = std::string(50, 'x') + "\r\n";
    AnsiPicture p = readAnsiPicture(picture + '\x1a' + sauceRecord(40, 2, "IBM VGA50", 1));
    EXPECT_TRUE(p.sauce.present);
    EXPECT_EQ(p.columns, 40) << "the record's width decides where lines wrap";
    EXPECT_EQ(p.rows, 2);
    // 50 characters at 40 to a row leave 10 for the second; at the default 80 they would fit one
    // row.
    EXPECT_EQ(rowText(p, 1), std::string(10, 'x'));
    EXPECT_EQ(p.lineHeight, 8) << "IBM VGA50 is the 8 x 8 font";
    EXPECT_TRUE(p.iceColours);

    // A comment block is the letters COMNT and 64 bytes a line. It stands between the end mark and
    // the record, whose count, 1 here, tells how far back it begins.
    std::string comment = "COMNT" + std::string(64, 'c');
    AnsiPicture q = readAnsiPicture("ab\x1a" + comment + sauceRecord(80, 1, "IBM VGA", 0, 1));
    EXPECT_EQ(q.sauce.pictureEnd, 2u) << "the comments belong to the record";
    EXPECT_EQ(q.rows, 1);
    EXPECT_EQ(rowText(q, 0), "ab");
    EXPECT_EQ(q.lineHeight, 16);

    // Without the end-of-file mark the record is still not part of the picture.
    AnsiPicture r = readAnsiPicture("ab" + sauceRecord(80, 1, ""));
    EXPECT_EQ(r.rows, 1);
    EXPECT_EQ(rowText(r, 0), "ab");
}

TEST(Sauce, BlinkIsABrightBackgroundOnlyWithIceColours) {
    // Code 44 is blue, 1. Without the record's flag, code 5 marks the cell as blinking and leaves
    // the colour; with the flag it adds 8 to the background, giving 9, and the cell does not
    // blink.
    std::string bytes = e + "5;44mA";
    AnsiPicture plain = readAnsiPicture(bytes);
    EXPECT_EQ(int(plain.at(0, 0).background), 1);
    EXPECT_TRUE(plain.at(0, 0).blink);
    AnsiPicture ice = readAnsiPicture(bytes + '\x1a' + sauceRecord(80, 1, "IBM VGA", 1));
    EXPECT_EQ(int(ice.at(0, 0).background), 9);
    EXPECT_FALSE(ice.at(0, 0).blink);
}

TEST(Sauce, DamagedOrMissingRecordsLeaveTheDefaults) {
    std::string notARecord(128, 'S');
    AnsiPicture p = readAnsiPicture("ab\r\n" + notARecord);
    EXPECT_FALSE(p.sauce.present);
    EXPECT_EQ(p.columns, 80);
    // A width no screen has is not believed; a comment count pointing nowhere is ignored.
    AnsiPicture q = readAnsiPicture("ab" + sauceRecord(60000, 1, "", 0, 9));
    EXPECT_EQ(q.columns, 80);
    EXPECT_EQ(rowText(q, 0), "ab");
    EXPECT_EQ(readAnsiPicture(sauceRecord(80, 1, "")).rows, 0) << "a record alone is no picture";
}

// With no font named, the line count decides: 50 lines give a height of 8, while both 25 and 120
// give 16. A named font comes first, so 50 lines in IBM VGA still get 16.
TEST(LineHeight, FollowsTheFontOrTheLayout) {
    Sauce none;
    EXPECT_EQ(lineHeightFor(none, 50), 8) << "the 80 x 50 layout";
    EXPECT_EQ(lineHeightFor(none, 25), 16) << "the 80 x 25 layout";
    EXPECT_EQ(lineHeightFor(none, 120), 16) << "a long scroll of a picture";
    Sauce vga;
    vga.font = "IBM VGA";
    EXPECT_EQ(lineHeightFor(vga, 50), 16) << "the record's font wins over the line count";
    Sauce ega;
    ega.font = "IBM EGA43";
    EXPECT_EQ(lineHeightFor(ega, 25), 8);
}

TEST(Reading, ADamagedFileStaysWithinItsScreen) {
    // Far moves, endless parameters and a sequence cut by the end of the file.
    std::string bytes = e + "99999;99999Hx" + e + "99999Bz" + e + std::string(200, '9') + "A" + e +
                        "1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;31mq" + e + "12";
    // The 200-digit number fits no integer type, yet must still act as a large move up, since q is
    // expected on the first row.
    AnsiPicture p = readAnsiPicture(bytes);
    EXPECT_EQ(p.rows, 2 * furthestMoveDown) << "each far move goes a screen further, no more";
    EXPECT_EQ(p.cells.size(), size_t(p.rows) * p.columns);
    EXPECT_EQ(p.at(furthestMoveDown - 1, 79).character, 'x')
        << "a far position stops a screen down";
    EXPECT_EQ(p.at(2 * furthestMoveDown - 1, 79).character, 'z') << "so does a far move down";
    EXPECT_EQ(p.at(0, 79).character, 'q') << "up stops at the first";
    // The 31 stands twentieth in its list, so it must not colour the q red.
    EXPECT_EQ(int(p.at(0, 79).foreground), 7) << "codes past the 16th are dropped";
}

// What a picture costs follows its bytes: lines nothing is written on come from line feeds,
// one a byte, and a cursor move's numbers reach no further than a screen below what is written.
struct BoundCase {
    const char* why;
    std::string bytes;
    int rows, columns;
    int row, column; // where the last character written is kept, or -1 for nowhere
};

class Bounds : public ::testing::TestWithParam<BoundCase> {};

TEST_P(Bounds, FollowTheBytes) {
    const BoundCase& c = GetParam();
    AnsiPicture p = readAnsiPicture(c.bytes);
    EXPECT_EQ(p.rows, c.rows) << c.why;
    EXPECT_EQ(p.columns, c.columns) << c.why;
    EXPECT_EQ(p.cells.size(), size_t(p.rows) * size_t(p.columns)) << c.why;
    // The checks above do not stop the test, so a picture of the wrong size must be kept from
    // reaching at(). Row -1 skips the check for a character that is not kept.
    if (c.row >= 0 && c.row < p.rows && c.column < p.columns) {
        EXPECT_EQ(p.at(c.row, c.column).character, 'z') << c.why;
    }
}

// The record asks for 1000 columns: lines wrap at 1000, while cells past column 159 are dropped.
const std::string wide = '\x1a' + sauceRecord(1000, 0, "");

// A far move stops at row written + 49, where written counts the rows down to the lowest
// character. In the two-step case the first x makes one row, so the position and the move after it
// both stop at row 50; the second x makes 51 rows, and the last move stops at 51 + 49 = 100. In
// the 1000-column case the 1005 y's fill row 1 and five cells of row 2, so z lands in column 5.
INSTANTIATE_TEST_SUITE_P(
    AnsiSysRules, Bounds,
    ::testing::Values(
        BoundCase{"line feeds make lines, one a byte", std::string(500, '\n') + "z", 501, 80, 500,
                  0},
        BoundCase{"a move down within a screen is taken as it is", "a\r\n" + e + "40;1Hz", 40, 80,
                  39, 0},
        BoundCase{"a far position goes a screen below what is written", e + "99999;99999Hz", 50, 80,
                  49, 79},
        BoundCase{"far positions and far moves go a screen further each, and no more",
                  "x" + e + "99999;99999H" + e + "99999Bx" + e + "9999Bz", 101, 80, 100, 79},
        BoundCase{"a move down never goes up, however far the line feeds went",
                  std::string(300, '\n') + e + "9999Bz", 301, 80, 300, 0},
        BoundCase{"no more than 5,000 lines are kept", std::string(6000, '\n') + "z",
                  tallestPicture, 80, tallestPicture - 1, 0},
        BoundCase{"a SAUCE width past any art's keeps 160 columns and wraps at its own",
                  std::string(170, 'x') + "\r\n" + std::string(1005, 'y') + "z" + wide, 3, 160, 2,
                  5},
        BoundCase{"a far position in a clipped picture keeps nothing past the kept columns",
                  e + "1;999Hz" + wide, 0, 160, -1, 0},
        BoundCase{"160 columns are believed whole",
                  std::string(159, 'x') + "z" + '\x1a' + sauceRecord(160, 0, ""), 1, 160, 0, 159}));

TEST(Bounds, AClippedWidthIsNamed) {
    EXPECT_EQ(readAnsiPicture("a" + wide).clippedFrom, 1000);
    EXPECT_EQ(readAnsiPicture(std::string("a") + '\x1a' + sauceRecord(160, 0, "")).clippedFrom, 0);
    EXPECT_EQ(readAnsiPicture("a").clippedFrom, 0);
}

} // namespace

namespace {

// A file fed a block at a time reads as the whole file does, wherever the blocks cut its
// sequences; and the record read from the file's last sauceTailSize bytes is the whole file's.
TEST(Reading, ABlockAtATimeIsTheWholeFile) {
    // 255 is the largest count the record's one byte can hold, so this is the longest comment
    // block: 5 + 64 * 255 = 16325 bytes.
    std::string comment = "COMNT" + std::string(64 * 255, 'c');
    std::string longArt;
    // The foreground steps each line and the background every eighth. Rows run from 20 to 69
    // cells, so some wrap under the 60-column record below and all fit in 80.
    for (int line = 0; line < 400; ++line)
        longArt += e + "1;3" + char('0' + line % 8) + ";4" + char('0' + line / 8 % 8) + "m" +
                   std::string(size_t(20 + line % 50), char(176 + line % 3)) + "\r\n";
    const struct {
        const char* why;
        std::string bytes;
    } cases[] = {
        {"sequences and a wrap", e + "2J" + e + "1;31mred" + e + "5;44mx" + std::string(90, 'y')},
        {"a record with its width, comments and the mark",
         "ab\r\ncd" + std::string("\x1a") + "COMNT" + std::string(64, 'c') +
             sauceRecord(40, 2, "IBM VGA50", 1, 1)},
        {"the mark ends the picture", "ab\x1a" + e + "31mnot shown"},
        {"longer than the tail, with 255 comment lines",
         longArt + "\x1a" + comment + sauceRecord(60, 400, "IBM VGA", 1, 255)},
        {"longer than the tail, no record", longArt},
    };
    for (const auto& c : cases) {
        AnsiPicture whole = readAnsiPicture(c.bytes);
        Sauce sauce = readSauce(c.bytes);
        size_t tailSize = std::min(c.bytes.size(), sauceTailSize);
        Sauce fromTail = readSauce(std::string_view(c.bytes).substr(c.bytes.size() - tailSize));
        // The tail's offsets count from its own start, so the bytes skipped before it are added
        // back.
        EXPECT_EQ(fromTail.pictureEnd + (c.bytes.size() - tailSize), sauce.pictureEnd) << c.why;
        EXPECT_EQ(fromTail.width, sauce.width) << c.why;
        // Blocks of one byte cut a sequence between each two of its bytes; 7 cuts at shifting
        // places, and 4096 takes the short cases in one call.
        for (size_t block : {size_t(1), size_t(7), size_t(4096)}) {
            // The record stands at the end of the file but its width decides the wraps from the
            // first row, so it is read before any block is fed.
            AnsiPictureReading reading(sauce);
            for (size_t at = 0; at < c.bytes.size(); at += block)
                if (!reading.feed(std::string_view(c.bytes).substr(at, block)))
                    break;
            AnsiPicture p = reading.finish();
            EXPECT_EQ(p.columns, whole.columns) << c.why << ", blocks of " << block;
            EXPECT_EQ(p.rows, whole.rows) << c.why << ", blocks of " << block;
            EXPECT_EQ(p.usedColumns, whole.usedColumns) << c.why << ", blocks of " << block;
            EXPECT_EQ(p.lineHeight, whole.lineHeight) << c.why << ", blocks of " << block;
            EXPECT_TRUE(p.cells == whole.cells) << c.why << ", blocks of " << block;
        }
    }
}

} // namespace
