// The show and render commands as a user runs them: their arguments, exit statuses and
// messages, and the files they leave.
#include "ansiview/picture.h"
#include "ansiview/terminal.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

namespace {

// The program under test, as a path that still holds when a test runs it from inside its own
// temporary directory. Tests that go through /bin/sh pass it as the argument after the script,
// where the shell names it $0.
fs::path program() {
    return buildPath("tesseragrapher");
}

// A sample picture by its full path, since relative names in these tests are looked up in the
// temporary directory.
fs::path picture(const std::string& name) {
    return fs::path(TG_SOURCE_DIR) / "tests/ansiview/pictures" / name;
}

// One command line and what must come of it. An empty errorPart is itself a check: standard error
// must then hold nothing, rather than go unchecked.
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
    // The signature of a PNG and nothing after it.
    writeFile(dir.work / "CUT.PNG", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16));
    ProgramResult r = runProgramIn(dir.work, argv);
    EXPECT_EQ(r.status, c.status) << c.why << "\n" << r.errors;
    if (c.errorPart.empty())
        EXPECT_EQ(r.errors, "") << c.why;
    else
        EXPECT_NE(r.errors.find(c.errorPart), std::string::npos) << c.why << ": " << r.errors;
}

// Status 2 stands for a command line that is refused, 1 for a picture that cannot be read, and 0
// for help and version, which must leave standard error empty. Where an expected part ends in a
// line break, it also pins the end of the message, so a word added after "or auto" would fail the
// case.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandLine,
    ::testing::Values(
        UsageCase{"show needs a file", {"show"}, 2, "tesseragrapher show: no picture given\nTry"},
        UsageCase{"show knows its colours and names them",
                  {"show", "--colors", "8", "x.ans"},
                  2,
                  "tesseragrapher show: invalid argument '8' for '--colors': 24, 256, 16, none "
                  "or auto\n"},
        UsageCase{"show's view is convert's, refused in convert's words",
                  {"show", "-z", "5", "x.png"},
                  2,
                  "tesseragrapher show: invalid argument '5' for '--zoom': a zoom of 1, 2, 3 or "
                  "4\n"},
        UsageCase{
            "an unknown option is a usage error", {"show", "-x", "a"}, 2, "invalid option -- 'x'"},
        UsageCase{"a missing file is named with its reason",
                  {"show", "MISSING.ANS"},
                  1,
                  "tesseragrapher: MISSING.ANS: No such file or directory"},
        UsageCase{
            "a directory is no picture", {"show", "."}, 1, "tesseragrapher: .: Is a directory"},
        UsageCase{"render says it in the same words, as convert does",
                  {"render", "."},
                  1,
                  "tesseragrapher: .: Is a directory"},
        UsageCase{"render needs a file", {"render"}, 2, "tesseragrapher render: no picture given"},
        UsageCase{"render takes one picture", {"render", "a.ans", "b.ans"}, 2, "one picture"},
        UsageCase{"render never writes its PNG over its input",
                  {"render", "a.ans", "-o", "a.ans"},
                  2,
                  "the PNG would be written over its picture"},
        UsageCase{"the British spelling is the same option",
                  {"show", "--colours=8", "x.ans"},
                  2,
                  "invalid argument '8' for '--colors'"},
        UsageCase{"nothing on standard input is no picture",
                  {"show", "-"},
                  1,
                  "tesseragrapher: standard input: "},
        UsageCase{"-h is --help", {"show", "-h"}, 0, ""},
        UsageCase{"a picture that a reader knows but cannot read is not shown as text",
                  {"show", "CUT.PNG"},
                  1,
                  "tesseragrapher: CUT.PNG: "},
        UsageCase{"help goes to standard output", {"render", "--help"}, 0, ""},
        UsageCase{"so does the version", {"show", "--version"}, 0, ""}));

TEST(ShowCommand, WritesEveryFileInTurnAndNoSauce) {
    TempDir dir;
    ProgramResult r = runProgramIn(dir.work, {program().string(), "show", "--colors=16",
                                              picture("narrow.ans").string(),
                                              picture("cursor-art.ans").string()});
    ASSERT_EQ(r.status, 0) << r.errors;
    // The 40 letters are the alphabet's 26 and then a to n, 14 more. The colours are set at the
    // start of the line and reset before its line break, so that the red background (41) does not
    // run on to the terminal's right edge.
    EXPECT_NE(r.output.find("\x1b[0;96;41mabcdefghijklmnopqrstuvwxyzabcdefghijklmn\x1b[0m\r\n"),
              std::string::npos)
        << "the narrow picture wraps at its 40 columns";
    EXPECT_NE(r.output.find("TESSERAGRAPHER"), std::string::npos);
    EXPECT_EQ(r.output.find("SAUCE"), std::string::npos);
    EXPECT_EQ(r.output.find("Cursor codes"), std::string::npos) << "the record's title";
    // The three bytes are the UTF-8 form of the right arrow, which is the glyph of byte 26 in the
    // PC character set. That byte marks the end of the art, so neither it nor the record behind it
    // may be shown.
    EXPECT_EQ(r.output.find("\xe2\x86\x92"), std::string::npos) << "byte 26 shown as an arrow";

    // Text that starts as a GIF's signature does is no GIF.
    writeFile(dir.work / "gifts.ans", "GIFTS\r\n");
    // The name and the first three letters suggest a GIF, but the full signature is six bytes long
    // (GIF87a or GIF89a), so the file has to be taken as text.
    r = runProgramIn(dir.work, {program().string(), "show", "gifts.ans"});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.output.find("GIFTS"), std::string::npos);
}

// Every command reports one version, the one the interactive program's title screen shows.
TEST(Commands, EveryCommandReportsTheVersionOfTheTitleScreen) {
    std::string title = readText(fs::path(TG_GOLDEN_DIR) / "driver" / "title.txt");
    size_t at = title.find("TESSERAGRAPHER version ");
    ASSERT_NE(at, std::string::npos);
    at += std::string("TESSERAGRAPHER version ").size();
    // The version runs up to the next blank. If none followed, find would give npos, and the
    // oversized count would simply take the rest of the text.
    std::string version = title.substr(at, title.find(' ', at) - at);
    TempDir dir;
    for (const char* command : {"convert", "show", "render"}) {
        ProgramResult r = runProgramIn(dir.work, {program().string(), command, "--version"});
        EXPECT_EQ(r.status, 0) << command;
        // Compares the first line with its line break. Output without a line break makes npos + 1
        // wrap to 0, which leaves an empty string and fails the comparison.
        EXPECT_EQ(r.output.substr(0, r.output.find('\n') + 1),
                  std::string("tesseragrapher ") + command + " " + version + "\n");
        // The licence line follows, as GNU tools give it.
        EXPECT_NE(r.output.find("\nLicense GPLv3+: GNU GPL version 3 or later"), std::string::npos)
            << command;
    }
}

// Standard output that takes nothing (a full disk): the failure is said and the status is 1,
// never a picture reported shown.
TEST(ShowCommand, AnOutputThatTakesNothingFails) {
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full on this machine";
    TempDir dir;
    // The shell is needed for the redirection. The two paths are handed over as arguments and
    // quoted, so blanks in them do no harm, and exec puts the program in the shell's place, so the
    // status is the program's own. Standard error is not redirected and can still be checked.
    ProgramResult r =
        runProgramIn(dir.work, {"/bin/sh", "-c", "exec \"$0\" show \"$1\" > /dev/full",
                                program().string(), picture("wizard-80x50.ANS").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find("tesseragrapher: standard output: No space left on device"),
              std::string::npos)
        << r.errors;
}

// Any picture the readers take is shown as the ANSI picture convert makes of it, whichever
// way of laying out the cells is asked for.
TEST(ShowCommand, APictureIsShownAsItsConversion) {
    TempDir dir;
    // Pillow writes a picture with colours across it, in each format.
    const char* formats[] = {"png", "jpeg", "gif", "webp", "bmp", "tiff"};
    // Red reaches 95 * 2 = 190 and green 59 * 4 = 236, which fit in a byte. Blue would reach (95 +
    // 59) * 3 = 462, so it is wrapped at 256.
    std::string script = "from PIL import Image\n"
                         "im = Image.new('RGB', (96, 60))\n"
                         "im.putdata([(x * 2, y * 4, (x + y) * 3 % 256) for y in range(60)"
                         " for x in range(96)])\n";
    // The format's name serves as the file's ending and also as Pillow's explicit format argument,
    // so what is written does not depend on how Pillow maps endings.
    for (const char* format : formats)
        script += std::string("im.save('picture.") + format + "', '" + format + "')\n";
    ASSERT_EQ(runProgramIn(dir.work, {"/usr/bin/python3", "-c", script}).status, 0);
    for (const char* format : formats) {
        // The ANSI picture keeps the whole name, as in picture.png.ANS, so the six conversions do
        // not meet in one file. The local name hides the picture() function inside this loop.
        std::string picture = std::string("picture.") + format, ansi = picture + ".ANS";
        ProgramResult converted =
            runProgramIn(dir.work, {program().string(), "convert", "-o", ansi, picture});
        ASSERT_EQ(converted.status, 0) << format << ": " << converted.errors;
        for (const char* layout : {"--half", "--no-half"}) {
            ProgramResult fromPicture =
                runProgramIn(dir.work, {program().string(), "show", layout, picture});
            ProgramResult fromAnsi =
                runProgramIn(dir.work, {program().string(), "show", layout, ansi});
            EXPECT_EQ(fromPicture.status, 0) << format << ": " << fromPicture.errors;
            // Two empty outputs would also be equal, so the size is checked before the comparison.
            // JPEG's losses do not disturb that comparison, because both sides start from the same
            // JPEG file.
            EXPECT_GT(fromPicture.output.size(), 1000u) << format;
            EXPECT_EQ(fromPicture.output, fromAnsi.output) << format << " " << layout;
        }
    }
}

// The view options are convert's: each view shows as the ANSI picture convert writes for it.
TEST(ShowCommand, AViewShowsAsConvertWritesIt) {
    // The view options are kept apart from the rest of the command line because the same list is
    // given first to convert and then to show.
    struct Case {
        std::vector<std::string> view;
        const char* why;
    };
    const Case cases[] = {
        {{"-z", "2"}, "a zoom of the middle"},
        {{"--zoom=1", "--centre=30,20"}, "a zoom at a corner, brought inside the picture"},
        {{"-l", "25"}, "the 25-line layout"},
        {{"--fit"}, "a small picture enlarged"},
        {{"--middle", "-l", "25"}, "a narrow picture in the middle"},
    };
    TempDir dir;
    // A small picture whose colours change with both x and y, so that a different zoom or centre
    // gives different cells. No value passes 255: red ends at 238, green at 178, and x ^ y stays
    // below 128.
    ASSERT_EQ(runProgramIn(dir.work, {"/usr/bin/python3", "-c",
                                      "from PIL import Image\n"
                                      "im = Image.new('RGB', (120, 90))\n"
                                      "im.putdata([(x * 2, y * 2, (x ^ y) & 255) for y in range(90)"
                                      " for x in range(120)])\n"
                                      "im.save('small.png')\n"})
                  .status,
              0);
    std::string whole;
    for (const Case& c : cases) {
        std::vector<std::string> convert = {program().string(), "convert", "-o", "view.ANS"};
        convert.insert(convert.end(), c.view.begin(), c.view.end());
        convert.push_back("small.png");
        // The cases share one output name. With the earlier view gone, the view.ANS shown below
        // can only be the one this case's convert wrote.
        fs::remove(dir.work / "view.ANS");
        ProgramResult converted = runProgramIn(dir.work, convert);
        ASSERT_EQ(converted.status, 0) << c.why << ": " << converted.errors;
        std::vector<std::string> show = {program().string(), "show", "--no-half"};
        show.insert(show.end(), c.view.begin(), c.view.end());
        show.push_back("small.png");
        ProgramResult shown = runProgramIn(dir.work, show);
        // The view options are left out here: view.ANS already holds the chosen view. The layout
        // option has to be the same as in the run above, or the two outputs would differ for that
        // reason alone.
        ProgramResult ansi =
            runProgramIn(dir.work, {program().string(), "show", "--no-half", "view.ANS"});
        EXPECT_EQ(shown.status, 0) << c.why << ": " << shown.errors;
        EXPECT_GT(shown.output.size(), 1000u) << c.why;
        // Compared inside EXPECT_TRUE, so a failure prints the case's words and not two long runs
        // of escape codes.
        EXPECT_TRUE(shown.output == ansi.output) << c.why;
        EXPECT_FALSE(shown.output == whole) << c.why << ": the view is not the whole picture's";
        if (whole.empty())
            whole = runProgramIn(dir.work, {program().string(), "show", "--no-half", "small.png"})
                        .output;
    }
}

TEST(ShowCommand, HalvesInSixteenColoursUseOnlyTheSixteen) {
    TempDir dir;
    ProgramResult r = runProgramIn(dir.work, {program().string(), "show", "--half", "--colors",
                                              "16", picture("wizard-80x50.ANS").string()});
    ASSERT_EQ(r.status, 0) << r.errors;
    // A 24-bit colour is written as 38;2;r;g;b or 48;2;r;g;b, so this piece of text would turn up
    // with the first such code.
    EXPECT_EQ(r.output.find(";2;"), std::string::npos) << "no 24-bit colour code";
    EXPECT_NE(r.output.find("\xe2\x96\x80"), std::string::npos) << "upper half blocks";
    size_t rows = 0;
    // Counts line ends: the condition moves at to the next one, and the step of 2 goes past it so
    // that it is not found again. The picture's 50 lines, two to a terminal row, make 25.
    for (size_t at = 0; (at = r.output.find("\r\n", at)) != std::string::npos; at += 2)
        ++rows;
    EXPECT_EQ(rows, 25u) << "two lines a row";
}

// A file is read a block at a time, its record first from its end: a long one with a record
// and comments shows as the whole file read at once does, and so does the same through a pipe,
// which is read whole.
TEST(ShowCommand, ALongFileShowsAsItsWholeReading) {
    TempDir dir;
    std::string art;
    for (int line = 0; line < 600; ++line)
        art += "\x1b[0;3" + std::to_string(line % 8) + ";4" + std::to_string(line / 8 % 8) + "m" +
               std::string(size_t(10 + line % 60), char(176 + line % 3)) + "\r\n";
    // A SAUCE record has to come to exactly 128 bytes, so a change to one field's length must be
    // made up in its padding. Numbers are stored low byte first: 600 lines become 88 and 2, since
    // 2 * 256 + 88 = 600. The char(3) is the number of comment lines and must match the block put
    // before the record.
    std::string record = "SAUCE00" + std::string(75, ' ') + "20270102" + std::string(4, '\0');
    record += std::string("\x01\x01") + char(60) + '\0' + char(600 & 255) + char(600 >> 8);
    record += std::string(4, '\0') + char(3) + char(1) + "IBM VGA" + std::string(15, '\0');
    // The end mark and COMNT are separate literals because C is a hexadecimal digit: written
    // together, it would be read as part of the \x escape. The comment block is its 5-letter name
    // and three lines of 64 bytes, directly before the record.
    std::string file = art + "\x1a" + "COMNT" + std::string(3 * 64, 'c') + record;
    // If the file were no longer than the piece read from its end, that one piece would hold all
    // of it and reading by blocks would not be tested.
    ASSERT_GT(file.size(), sauceTailSize);
    writeFile(dir.work / "long.ans", file);
    AnsiPicture picture = readAnsiPicture(file);
    ASSERT_EQ(picture.columns, 60) << "the record is read";
    // The expected text is built in this process from the whole file. The settings passed here
    // have to agree with what show picks when no option is given and its output is captured, so a
    // change to those defaults must be made here too.
    std::string expected;
    for (int r = 0; r < terminalRows(picture, false); ++r)
        appendTerminalRow(picture, {TerminalColours::rgb, false}, r, expected);
    ProgramResult shown = runProgramIn(dir.work, {program().string(), "show", "long.ans"});
    EXPECT_EQ(shown.status, 0) << shown.errors;
    EXPECT_TRUE(shown.output == expected) << "the file read a block at a time";
    // Opening a named pipe waits until both ends are open, so cat has to run in the background; in
    // the foreground it would wait for a reader that is never started. The status checked is that
    // of show, which replaces the shell.
    ProgramResult piped =
        runProgramIn(dir.work, {"/bin/sh", "-c",
                                "mkfifo pipe && (cat long.ans > pipe &) && exec \"$0\" show pipe",
                                program().string()});
    EXPECT_EQ(piped.status, 0) << piped.errors;
    EXPECT_TRUE(piped.output == expected) << "a pipe, read whole";
}

// - is standard input, an ANSI picture or any other, read once and shown wherever it is named.
TEST(ShowCommand, StandardInputIsAPictureLikeAFile) {
    TempDir dir;
    ASSERT_EQ(runProgramIn(dir.work, {"/usr/bin/python3", "-c",
                                      "from PIL import Image\n"
                                      "Image.radial_gradient('L').convert('RGB').save('g.png')\n"})
                  .status,
              0);
    for (std::string file : {picture("cursor-art.ans").string(), (dir.work / "g.png").string()}) {
        ProgramResult named =
            runProgramIn(dir.work, {program().string(), "show", "--no-half", file, file});
        // The picture is asked for three times: from standard input, by name, and from standard
        // input again. By the last time the input has been used up, so show must have kept what it
        // read.
        ProgramResult piped = runProgramIn(
            dir.work, {"/bin/sh", "-c", "exec \"$0\" show --no-half - \"$1\" - < \"$1\"",
                       program().string(), file});
        ASSERT_EQ(named.status, 0) << named.errors;
        EXPECT_EQ(piped.status, 0) << piped.errors;
        EXPECT_EQ(piped.errors, "");
        // The named run shows the same file twice, so half of its output is one picture. If that
        // run gives 2N bytes, the piped run must give 3N.
        size_t half = named.output.size() / 2;
        EXPECT_EQ(piped.output, named.output + named.output.substr(0, half)) << file;
    }
}

// Pictures in pixels go only to a terminal that shows them; anywhere else the picture comes as
// text, with a note of why.
TEST(ShowCommand, PixelsWhereTheyCannotBeShownComeAsText) {
    TempDir dir;
    std::string file = picture("wizard-80x25.ANS").string();
    ProgramResult asText = runProgramIn(dir.work, {program().string(), "show", file});
    // The file is named twice so that a note given per picture would appear twice and fail the
    // exact comparison of standard error.
    ProgramResult asked =
        runProgramIn(dir.work, {program().string(), "show", "--pixels", file, file});
    EXPECT_EQ(asked.status, 0);
    EXPECT_EQ(asked.output, asText.output + asText.output);
    EXPECT_EQ(asked.errors,
              "tesseragrapher: show: standard output is no terminal: the pictures are shown as "
              "text\n")
        << "one note for all the pictures";
}

TEST(RenderCommand, NamesThePngAfterThePictureAndKeepsExistingFiles) {
    TempDir dir;
    fs::copy_file(picture("wizard-80x25.ANS"), dir.work / "CAT.ANS");
    ProgramResult r = runProgramIn(dir.work, {program().string(), "render", "CAT.ANS"});
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.output, "");
    std::vector<uint8_t> first = readBytes(dir.work / "CAT.ANS.png");
    ASSERT_GT(first.size(), 8u);
    // Byte 0 of a PNG is 0x89, which is no letter, so the name is read from bytes 1 to 3. The size
    // check above keeps these iterators within the data.
    EXPECT_EQ(std::string(first.begin() + 1, first.begin() + 4), "PNG");

    // A second render leaves the first PNG alone, and says how to replace it.
    writeFile(dir.work / "CAT.ANS.png", "kept");
    // The PNG now holds a text that render could not have produced, so a rewrite would be noticed
    // even if it gave the same picture as before.
    r = runProgramIn(dir.work, {program().string(), "render", "CAT.ANS"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, "tesseragrapher: CAT.ANS.png: File exists (--force writes over it)\n");
    EXPECT_EQ(readText(dir.work / "CAT.ANS.png"), "kept");
    // Here -o follows the picture's name, so options must also be accepted after it. The output is
    // the name render would have chosen itself, which shows that --force covers a name given with
    // -o.
    r = runProgramIn(dir.work, {program().string(), "render", "--force", "--aspect", "CAT.ANS",
                                "-o", "CAT.ANS.png"});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(readText(dir.work / "CAT.ANS.png"), "kept");
}

// A picture that is no ANSI picture is drawn as the ANSI picture convert makes of it, never as
// its bytes taken for text; -o - is standard output, and - standard input, for either.
TEST(RenderCommand, APictureIsDrawnAsItsConversionToAFileOrStandardOutput) {
    TempDir dir;
    ASSERT_EQ(runProgramIn(dir.work, {"/usr/bin/python3", "-c",
                                      "from PIL import Image\n"
                                      "Image.radial_gradient('L').convert('RGB').save('g.jpg')\n"})
                  .status,
              0);
    ASSERT_EQ(
        runProgramIn(dir.work, {program().string(), "convert", "-o", "g.ANS", "g.jpg"}).status, 0);
    ASSERT_EQ(runProgramIn(dir.work, {program().string(), "render", "g.ANS"}).status, 0);
    // The reference for the whole test: the PNG of the ANSI picture that convert made. The runs
    // below must match it byte for byte.
    std::vector<uint8_t> ofAnsi = readBytes(dir.work / "g.ANS.png");
    ProgramResult r = runProgramIn(dir.work, {program().string(), "render", "g.jpg"});
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(readBytes(dir.work / "g.jpg.png") == ofAnsi) << "the PNG of its conversion";
    struct Case {
        const char* command;
        const char* why;
    };
    // In "-o - -" the first dash is the output and the second is the picture.
    const Case cases[] = {
        {"exec \"$0\" render -o - g.jpg", "a picture to standard output"},
        {"exec \"$0\" render -o - - < g.jpg", "a picture from standard input"},
        {"exec \"$0\" render --output=- - < g.ANS", "an ANSI picture through both"},
    };
    for (const Case& c : cases) {
        ProgramResult piped =
            runProgramIn(dir.work, {"/bin/sh", "-c", c.command, program().string()});
        EXPECT_EQ(piped.status, 0) << c.why << ": " << piped.errors;
        EXPECT_EQ(piped.errors, "") << c.why;
        // The whole of standard output is compared, so a single message mixed in with the PNG
        // would fail here.
        EXPECT_TRUE(std::vector<uint8_t>(piped.output.begin(), piped.output.end()) == ofAnsi)
            << c.why;
    }
}

TEST(RenderCommand, SavesOfOnePictureGiveAPngEach) {
    // The interactive save's sequence: CAT.ANS, CAT.AN0, CAT.AN1 ... each its own PNG, as
    // convert --png names them.
    TempDir dir;
    for (const char* name : {"CAT.ANS", "CAT.AN0", "CAT.AN1"})
        fs::copy_file(picture("wizard-80x25.ANS"), dir.work / name);
    // The three saves are in place before the first render. The ending .png is added to the full
    // name; if it replaced the old ending, all three would aim at CAT.png.
    for (const char* name : {"CAT.ANS", "CAT.AN0", "CAT.AN1"}) {
        ProgramResult r = runProgramIn(dir.work, {program().string(), "render", name});
        EXPECT_EQ(r.status, 0) << name << ": " << r.errors;
        EXPECT_TRUE(fs::exists(dir.work / (std::string(name) + ".png"))) << name;
    }
}

// The bad files of tests/ansiview/bad and pictures made here: a PNG's size follows what the
// file holds, and one past the pixel budget is refused before anything is written.
struct BoundCase {
    const char* why;
    std::string file; // a file of tests/ansiview/bad, or the bytes of one when it starts "="
    std::vector<std::string> options;
    int status;
    std::string errorPart;
    // In pixels, worked out as 8 for each column and 16 for each line. Both are 0 in a case that
    // expects no PNG.
    int width, height; // the PNG's, when one is written
};

class RenderBounds : public ::testing::TestWithParam<BoundCase> {};

TEST_P(RenderBounds, ThePngFollowsTheBytes) {
    const BoundCase& c = GetParam();
    TempDir dir;
    // Only the leading = is taken off, and the rest becomes the file's bytes. Both kinds of case
    // end up as art.ans, so the messages can be compared with that name in them.
    if (c.file.starts_with("="))
        writeFile(dir.work / "art.ans", c.file.substr(1));
    else
        fs::copy_file(fs::path(TG_SOURCE_DIR) / "tests/ansiview/bad" / c.file,
                      dir.work / "art.ans");
    std::vector<std::string> argv = {program().string(), "render", "art.ans", "-o", "art.png"};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    ProgramResult r = runProgramIn(dir.work, argv);
    EXPECT_EQ(r.status, c.status) << c.why << "\n" << r.errors;
    if (c.errorPart.empty()) {
        EXPECT_EQ(r.errors, "") << c.why;
    } else {
        EXPECT_NE(r.errors.find(c.errorPart), std::string::npos) << c.why << ": " << r.errors;
    }
    // A refused picture must leave no art.png behind, not even an empty or partial one, and there
    // is then no size to check.
    if (c.status != 0) {
        EXPECT_FALSE(fs::exists(dir.work / "art.png")) << c.why;
        return;
    }
    std::vector<uint8_t> png = readBytes(dir.work / "art.png");
    ASSERT_GE(png.size(), 24u) << c.why;
    // Reads four bytes, highest first, as PNG stores its numbers: 0, 0, 2, 128 give 2 * 256 + 128
    // = 640. The width stands at byte 16, after the 8-byte signature and the first chunk's 4-byte
    // length and 4-byte name, and the height follows at byte 20. That is why at least 24 bytes are
    // required.
    auto number = [&png](size_t at) {
        return int(png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]);
    };
    EXPECT_EQ(number(16), c.width) << c.why;
    EXPECT_EQ(number(20), c.height) << c.why;
}

// The budget is 33554432 pixels. 3275 line breaks and an x make 3276 lines, or 640 x 52416 =
// 33546240 pixels, which fits; one line more would give 33556480 and be refused. With --aspect the
// height grows by a fifth, 52416 * 1.2 = 62899 rounded down, and the same file is too large. The
// clipped picture is 160 * 8 = 1280 wide.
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

namespace {

// show reads the same picture as render, and says the same of its clipped width.
TEST(ShowBounds, AClippedWidthIsSaidAsRenderSaysIt) {
    TempDir dir;
    fs::copy_file(fs::path(TG_SOURCE_DIR) / "tests/ansiview/bad/sauce-width-1000-far-position.ans",
                  dir.work / "art.ans");
    ProgramResult r = runProgramIn(dir.work, {program().string(), "show", "--no-half", "art.ans"});
    EXPECT_EQ(r.status, 0) << r.errors;
    // The warning has to stay word for word the one expected of render in the case for the same
    // file above, and it leaves the status at 0, because the picture is still shown.
    EXPECT_NE(r.errors.find("art.ans: warning: the SAUCE record's width of 1000 columns is wider "
                            "than ANSI art; only the first 160 are drawn"),
              std::string::npos)
        << r.errors;
}

} // namespace
