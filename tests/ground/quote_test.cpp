// File names as messages print them: quoted only where the shell would need it, and never a
// byte that a terminal acts on.
#include "ground/quote.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// A row with asLs set to false is left out of the comparison with GNU ls but still goes through
// the other two checks: its quoted form against the table, and its bytes for control characters.
struct NameCase {
    const char* why;
    std::string name;
    std::string quoted;
    bool asLs = true; // GNU ls (shell-escape, UTF-8) prints it the same
};

// A \x escape takes in as many hexadecimal digits as follow it, so a literal is split where the
// next character could be read as one: "\x7f" and "b" stand apart because 7fb would be a single
// value.
const NameCase nameCases[] = {
    {"a plain name is printed as it is", "photo.jpg", "photo.jpg"},
    {"so are paths and the shell's quiet characters", "dir/a-b_c,d%e+f@g:h]i.ANS",
     "dir/a-b_c,d%e+f@g:h]i.ANS"},
    {"letters of other scripts are characters, not bytes", "caf\xc3\xa9 \xe6\x97\xa5.gif",
     "'caf\xc3\xa9 \xe6\x97\xa5.gif'"},
    {"a space needs quotes", "my photo.jpg", "'my photo.jpg'"},
    {"shell characters need quotes", "a*b", "'a*b'"},
    {"an equals sign too (an assignment to the shell)", "a=b", "'a=b'"},
    {"a backslash is literal inside single quotes", "a\\b", "'a\\b'"},
    {"a single quote is clearest in double quotes", "it's", "\"it's\""},
    {"unless the name holds what double quotes read", "a'$b", "'a'\\''$b'"},
    {"a double quote in single quotes", "a\"b", "'a\"b'"},
    {"# and ~ are special only first", "#x", "'#x'"},
    {"# after the start is plain", "x#", "x#"},
    {"~ first is a home directory", "~x", "'~x'"},
    {"a lone brace is quoted", "{", "'{'"},
    {"braces beside others are plain", "{}", "{}"},
    {"the empty name is shown as empty quotes", "", "''"},
    {"an ESC sequence that sets the terminal's title is escaped", "x\x1b]0;PWN\a.gif",
     "'x'$'\\033'']0;PWN'$'\\a''.gif'"},
    {"a newline cannot split a line", "a\nb", "'a'$'\\n''b'"},
    {"an escape first starts with empty quotes", "\tx", "''$'\\t''x'"},
    {"a name ending in control bytes", "a\r", "'a'$'\\r'"},
    {"DEL is a control byte",
     "a\x7f"
     "b",
     "'a'$'\\177''b'"},
    {"a byte that is no UTF-8 is escaped", "\xff", "''$'\\377'"},
    {"a cut UTF-8 character is escaped bytewise", "x\xc3", "'x'$'\\303'"},
    {"an overlong encoding is no character", "\xc0\xaf", "''$'\\300\\257'"},
    {"a C1 control (CSI) reaches some terminals as ESC [",
     "\xc2\x9b"
     "1m",
     "''$'\\302\\233''1m'"},
    {"a mark that reverses the text on the screen is escaped",
     "\xe2\x80\xae"
     "fig.exe",
     "''$'\\342\\200\\256''fig.exe'", false},
};

class Quoting : public ::testing::TestWithParam<NameCase> {};

TEST_P(Quoting, NameIsPrintedSo) {
    const NameCase& c = GetParam();
    EXPECT_EQ(quoteName(c.name), c.quoted) << c.why;
}

INSTANTIATE_TEST_SUITE_P(Names, Quoting, ::testing::ValuesIn(nameCases));

TEST(Quoting, NoQuotedNameHoldsAByteATerminalActsOn) {
    for (const NameCase& c : nameCases) {
        // Bytes are compared unsigned: as a signed char the first byte of é, 0xc3, would be
        // negative, fall below 0x20 and fail a good name.
        for (unsigned char byte : quoteName(c.name))
            EXPECT_TRUE(byte >= 0x20 && byte != 0x7f) << c.why << ": byte " << int(byte);
        // In UTF-8 the CSI control is two bytes of 0x80 and above, which pass the test byte by
        // byte, so the pair is searched for as a whole.
        EXPECT_EQ(quoteName(c.name).find("\xc2\x9b"), std::string::npos) << c.why;
    }
}

// GNU ls, an independent reader of the same rules, lists the same names the same way.
TEST(Quoting, AgreesWithGnuLs) {
    TempDir dir;
    std::string expected;
    std::vector<std::string> names;
    // The names become files, so the empty one and the one with a slash are left out: neither can
    // be an entry of a folder.
    for (const NameCase& c : nameCases)
        if (c.asLs && !c.name.empty() && c.name.find('/') == std::string::npos)
            names.push_back(c.name);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        writeFile(dir.work / name, "");
        expected += quoteName(name) + "\n";
    }
    // With -U ls gives the folder's own order, and the UTF-8 locale lets it take multibyte letters
    // as characters instead of escaping them.
    ProgramResult r =
        runProgramWithin(dir.work, {"/bin/ls", "-1", "-U", "--quoting-style=shell-escape", "."},
                         {{"LC_ALL", "C.UTF-8"}}, 10000);
    ASSERT_EQ(r.status, 0) << r.errors;
    std::vector<std::string> lines;
    std::istringstream listed(r.output);
    for (std::string line; std::getline(listed, line);)
        lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    std::vector<std::string> ours;
    std::istringstream wanted(expected);
    for (std::string line; std::getline(wanted, line);)
        ours.push_back(line);
    // Quoting changes the order, so the quoted lines are sorted anew: it's comes after a*b as a
    // name, but its quoted form starts with a double quote (0x22), ahead of the other's single
    // quote (0x27).
    std::sort(ours.begin(), ours.end());
    EXPECT_EQ(lines, ours);
}

TEST(FileMessage, IsProgramNameAndReason) {
    EXPECT_EQ(fileMessage("tesseragrapher", "a b.gif", "not a picture file"),
              "tesseragrapher: 'a b.gif': not a picture file");
}

} // namespace
