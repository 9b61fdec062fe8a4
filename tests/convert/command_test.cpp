// The command line end to end: tesseragrapher convert run as a user runs it, on real files in
// a temporary directory.
#include "convert/convert.h"
#include "convert/options.h"
#include "tests/convert/pictures.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <sstream>
#include <sys/resource.h>

namespace {

// The argument list is taken by value, so the program's path and the subcommand can go in front of
// it without touching the caller's list. The working directory is the given one, which is why the
// tests below can name pictures and outputs by relative paths.
ProgramResult convertIn(const fs::path& cwd, std::vector<std::string> args) {
    args.insert(args.begin(), {buildPath("tesseragrapher").string(), "convert"});
    return runProgramIn(cwd, args);
}

// Each test starts in a directory of its own that holds cat.gif and nothing else from the fixture.
// Tests that compare a directory's whole list of names rely on that, so a file added in SetUp
// would have to be added to their expected sets as well.
class Command : public ::testing::Test {
  protected:
    // The order matters: cat.gif has to be on disk before its expected bytes can be worked out
    // from it.
    void SetUp() override {
        cases = pictureCases();
        writeFile(dir.work / "cat.gif", makeGif(cases[0].gif));
        expected = converted(dir.work / "cat.gif");
    }
    // Converts in the test's own process through ansiPictureOf, so that the program's files can be
    // compared with bytes that did not pass through its command line or its file writing. A
    // failure is recorded with its reason and the test goes on with whatever bytes there are.
    std::string converted(const fs::path& picture, View v = {}) {
        std::string bytes, why;
        EXPECT_TRUE(ansiPictureOf(picture.string(), v, bytes, why)) << why;
        return bytes;
    }
    TempDir dir;
    std::vector<PictureCase> cases;
    // The bytes of cat.gif at the default view. They match only outputs made without --zoom,
    // --centre or --lines; other views need a call of converted with the same view.
    std::string expected;
};

TEST_F(Command, NamesOutputsAsTheSaveDoesAndReplacesNothing) {
    // Names of any case count as taken, and a name freed is used again first.
    writeFile(dir.work / "CAT.ans", "earlier");
    // Together with CAT.ans this leaves a gap: .ANS and .AN1 are taken, .AN0 is free. The first
    // run has to fill the gap with cat.AN0, the second has to step over .AN1 to cat.AN2, and the
    // third takes cat.AN3.
    writeFile(dir.work / "Cat.An1", "earlier too");
    for (int i = 0; i < 3; ++i) {
        ProgramResult r = convertIn(dir.work, {"cat.gif"});
        ASSERT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.errors, "");
    }
    // Comparing the whole set, not just the new names, also catches a temporary file left behind
    // or an earlier file that was renamed.
    EXPECT_EQ(namesIn(dir.work), (std::set<std::string>{"cat.gif", "CAT.ans", "Cat.An1", "cat.AN0",
                                                        "cat.AN2", "cat.AN3"}));
    EXPECT_EQ(readText(dir.work / "CAT.ans"), "earlier");
    EXPECT_EQ(readText(dir.work / "Cat.An1"), "earlier too");
    for (const char* name : {"cat.AN0", "cat.AN2", "cat.AN3"})
        EXPECT_EQ(readText(dir.work / name), expected) << name;
}

// --force replaces the first name's file, as a new file that takes the name (a link to the old
// one keeps the old bytes), and a rerun leaves the same files; a name of another case and
// two pictures of one name are refused, since one file would be lost.
TEST_F(Command, ForceReplacesTheFirstNameWholeAndNothingElse) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> replaced; // files there before, replaced by the run
        const char* why;
    };
    const Case cases[] = {
        {{"--force", "cat.gif"}, {"cat.ANS"}, "a rerun replaces NAME.ANS, not NAME.AN0"},
        {{"-f", "--png", "cat.gif"}, {"cat.ANS", "cat.ANS.png"}, "and the rendering beside it"},
        {{"-f", "-o", "mine.ans", "cat.gif"}, {"mine.ans"}, "the -o FILE"},
        {{"-f", "-d", "out", "cat.gif"}, {"out/cat.ANS"}, "in --directory"},
        {{"-f", "--to-gif", "cat.gif"}, {"cat.GIF"}, "a GIF, not NAME-1.GIF"},
    };
    // A directory for each case keeps the files one case makes from counting as taken names in the
    // next.
    for (const Case& c : cases) {
        TempDir here;
        fs::copy_file(dir.work / "cat.gif", here.work / "cat.gif");
        fs::create_directory(here.work / "out");
        for (const std::string& name : c.replaced) {
            writeFile(here.work / name, "earlier");
            // A hard link shares its file's contents. Writing into the existing file would change
            // what the link shows too, while a new file moved over the name leaves the link with
            // "earlier"; the check on the link further down tells the two apart.
            fs::create_hard_link(here.work / name, here.work / (name + ".link"));
        }
        // Taken after the earlier files and their links are in place, so that equality after the
        // run means no name was added and none was lost.
        std::set<std::string> before = namesIn(here.work);
        ProgramResult r = convertIn(here.work, c.args);
        ASSERT_EQ(r.status, 0) << c.why << ": " << r.errors;
        EXPECT_EQ(r.errors, "") << c.why;
        EXPECT_EQ(namesIn(here.work), before) << c.why << ": no other name is taken";
        for (const std::string& name : c.replaced) {
            EXPECT_NE(readText(here.work / name), "earlier") << c.why << ": " << name;
            EXPECT_EQ(readText(here.work / (name + ".link")), "earlier")
                << c.why << ": " << name << " is a new file that took the name";
        }
        // The first replaced file is the ANSI picture in every case but the GIF one, and only an
        // ANSI picture can equal the expected bytes. For the GIF and the PNG it is enough that the
        // earlier text is gone.
        if (!c.replaced[0].ends_with(".GIF")) {
            EXPECT_EQ(readText(here.work / c.replaced[0]), expected) << c.why;
        }
    }
    // What --force does not replace.
    writeFile(dir.work / "CAT.ANS", "earlier");
    // Here --force meets CAT.ANS, which is not the name asked for but the same name in another
    // case. The picture fails with status 1, whereas the clash of two pictures below is an error
    // of usage, with status 2.
    ProgramResult otherCase = convertIn(dir.work, {"--force", "-o", "cat.ans", "cat.gif"});
    EXPECT_EQ(otherCase.status, 1);
    EXPECT_EQ(otherCase.errors, "tesseragrapher: cat.gif: cat.ans differs only in case from "
                                "CAT.ANS, which exists; it is left as it is\n");
    writeFile(dir.work / "cat.png", readText(dir.work / "cat.gif"));
    // The list is taken again because CAT.ANS and cat.png have been added since the fixture was
    // set up.
    std::set<std::string> before = namesIn(dir.work);
    ProgramResult pair = convertIn(dir.work, {"--force", "cat.gif", "cat.png"});
    EXPECT_EQ(pair.status, 2);
    EXPECT_NE(pair.errors.find("--force: cat.gif and cat.png would replace one file"),
              std::string::npos)
        << pair.errors;
    EXPECT_EQ(namesIn(dir.work), before);
    EXPECT_EQ(readText(dir.work / "CAT.ANS"), "earlier");
}

TEST_F(Command, OverTheFileSizeLimitNothingIsLeftBehind) {
    // The picture's file is larger than the limit, so its write fails part way.
    ASSERT_GT(expected.size(), 1024u);
    // A write past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. Status 1 and
    // the text of EFBIG, expected below, can only come about if the program has that signal
    // ignored, blocked or handled, so that the write returns an error and the program can tidy up.
    ChildSetup limit = [] {
        rlimit bytes{1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &bytes);
    };
    std::vector<std::string> args = {buildPath("tesseragrapher").string(), "convert", "cat.gif"};
    ProgramResult r = runProgramIn(dir.work, args, limit);
    EXPECT_EQ(r.status, 1) << r.errors;
    EXPECT_NE(r.errors.find("cat.gif"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find(std::strerror(EFBIG)), std::string::npos) << r.errors;
    // A partly written cat.ANS, or a temporary file under any other name, would show up here as an
    // extra entry.
    EXPECT_EQ(namesIn(dir.work), (std::set<std::string>{"cat.gif"}));
}

// The steps build on each other: picture.txt, written by the first run, is what stands in the way
// of the next two. Moving or dropping the first run would change what the later ones test.
TEST_F(Command, OutputFileStandardOutputAndDirectory) {
    fs::create_directory(dir.work / "sub");
    fs::create_directory(dir.work / "out");
    fs::copy_file(dir.work / "cat.gif", dir.work / "sub" / "my.holiday.gif");

    // The -v comes after the picture on purpose: options are accepted behind the operands too.
    ProgramResult toFile = convertIn(dir.work, {"-o", "picture.txt", "cat.gif", "-v"});
    EXPECT_EQ(toFile.status, 0) << toFile.errors;
    EXPECT_EQ(toFile.output, "cat.gif -> picture.txt\n");
    EXPECT_EQ(readText(dir.work / "picture.txt"), expected);

    ProgramResult again = convertIn(dir.work, {"--output=picture.txt", "cat.gif"});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.errors, "tesseragrapher: cat.gif: picture.txt exists; it is left as it is\n");
    EXPECT_EQ(readText(dir.work / "picture.txt"), expected);
    // The output is found taken before the picture is read: a picture that could not be read
    // (or would take long to) is never opened.
    writeFile(dir.work / "cut.gif", std::string("GIF89a\x10\x00", 8));
    ProgramResult first = convertIn(dir.work, {"-o", "PICTURE.TXT", "cut.gif"});
    EXPECT_EQ(first.status, 1);
    EXPECT_EQ(first.errors, "tesseragrapher: cut.gif: PICTURE.TXT differs only in case from "
                            "picture.txt, which exists; it is left as it is\n");

    ProgramResult toStdout = convertIn(dir.work, {"--zoom", "2", "-o", "-", "cat.gif"});
    EXPECT_EQ(toStdout.status, 0) << toStdout.errors;
    // Only --zoom was given, so this equality also pins down the view the program uses for the
    // rest: it has to give the same picture as 160, 100 and 50 spelled out here.
    EXPECT_EQ(toStdout.output, converted(dir.work / "cat.gif", {2, 160, 100, 50}));

    // The output's name drops the picture's folder and only the last extension: sub/my.holiday.gif
    // becomes out/my.holiday.ANS, not out/my.ANS.
    ProgramResult elsewhere = convertIn(dir.work, {"--directory", "out", "sub/my.holiday.gif"});
    EXPECT_EQ(elsewhere.status, 0) << elsewhere.errors;
    EXPECT_EQ(readText(dir.work / "out" / "my.holiday.ANS"), expected);
    ProgramResult noDirectory = convertIn(dir.work, {"-d", "nowhere", "cat.gif"});
    EXPECT_EQ(noDirectory.status, 0) << noDirectory.errors;
    EXPECT_EQ(readText(dir.work / "nowhere" / "cat.ANS"), expected) << "a missing one is made";
    // Unlike --directory, --output does not make the folders on its path: absent/ is not created
    // and the picture fails with the system's own reason.
    ProgramResult noPlace = convertIn(dir.work, {"-o", "absent/cat.ans", "cat.gif"});
    EXPECT_EQ(noPlace.status, 1);
    EXPECT_EQ(noPlace.errors,
              "tesseragrapher: cat.gif: absent/cat.ans: No such file or directory\n");
    // With neither -o nor -d the output goes beside the picture, in sub, and not into the
    // directory the program was started in.
    ProgramResult beside = convertIn(dir.work, {"sub/my.holiday.gif"});
    EXPECT_EQ(beside.status, 0) << beside.errors;
    EXPECT_EQ(readText(dir.work / "sub" / "my.holiday.ANS"), expected);
    EXPECT_EQ(namesIn(dir.work / "sub"),
              (std::set<std::string>{"my.holiday.gif", "my.holiday.ANS"}));
}

TEST_F(Command, UsageErrorsNameTheOptionAndExitWithTwo) {
    // Each entry gives the first line of the error. A bad value is reported under the option's
    // long name even when the short one was typed, as '-z x' shows.
    const struct {
        std::vector<std::string> args;
        std::string firstLine;
    } cases[] = {
        {{"--zoom", "5", "cat.gif"},
         "tesseragrapher convert: invalid argument '5' for '--zoom': a zoom of 1, 2, 3 or 4"},
        {{"-z", "x", "cat.gif"},
         "tesseragrapher convert: invalid argument 'x' for '--zoom': a zoom of 1, 2, 3 or 4"},
        {{"--centre", "320,10", "cat.gif"},
         "tesseragrapher convert: invalid argument '320,10' for '--centre': X,Y with X 0..319 "
         "and Y 0..199"},
        {{"--centre=10", "cat.gif"},
         "tesseragrapher convert: invalid argument '10' for '--centre': X,Y with X 0..319 and "
         "Y 0..199"},
        {{"--lines", "40", "cat.gif"},
         "tesseragrapher convert: invalid argument '40' for '--lines': 50 or 25"},
        {{"--jobs", "0", "cat.gif"},
         "tesseragrapher convert: invalid argument '0' for '--jobs': a number of 1 to 1024"},
        {{"--frobnicate", "cat.gif"}, "tesseragrapher convert: unrecognized option '--frobnicate'"},
        {{"-x", "cat.gif"}, "tesseragrapher convert: invalid option -- 'x'"},
        {{"cat.gif", "--zoom"}, "tesseragrapher convert: option '--zoom' needs an argument"},
        {{}, "tesseragrapher convert: no picture given"},
        {{"-o", "a.ans", "cat.gif", "cat.gif"},
         "tesseragrapher convert: option '--output' takes the output of one picture, and 2 are "
         "given"},
    };
    for (const auto& c : cases) {
        ProgramResult r = convertIn(dir.work, c.args);
        EXPECT_EQ(r.status, 2) << c.firstLine;
        // The whole of standard error is compared, so a second complaint or a changed hint fails
        // the test as surely as a wrong first line.
        EXPECT_EQ(r.errors,
                  c.firstLine + "\nTry 'tesseragrapher convert --help' for more information.\n");
        EXPECT_EQ(r.output, "");
    }
    // All the cases but the one without arguments name cat.gif, which could be converted. That no
    // new file is here shows that an error of usage stops the run before any output is written.
    EXPECT_EQ(namesIn(dir.work), std::set<std::string>{"cat.gif"});

    ProgramResult help = convertIn(dir.work, {"--help"});
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 can only match at the very start, so comparing its result with 0 means
    // "begins with".
    EXPECT_EQ(help.output.rfind("Usage: tesseragrapher convert [OPTION]... PICTURE...\n", 0), 0u);
    for (const char* option : {"--zoom", "--centre", "--lines", "--output", "--directory", "--jobs",
                               "--sauce", "--version"})
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
    ProgramResult version = convertIn(dir.work, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output.rfind("tesseragrapher convert ", 0), 0u);
}

TEST_F(Command, BatchWritesEveryReadablePictureAndNamesTheOthers) {
    // Off a terminal there is no progress line: standard error holds only the failures.
    std::vector<std::string> args = {"--jobs", "3"};
    std::vector<std::string> good;
    for (size_t i = 0; i < cases.size(); ++i) {
        std::string name = std::string(cases[i].name) + ".gif";
        writeFile(dir.work / name, makeGif(cases[i].gif));
        good.push_back(name);
    }
    std::vector<uint8_t> cut = makeGif(cases[4].gif);
    cut.resize(cut.size() / 2);
    writeFile(dir.work / "cut.gif", cut);
    writeFile(dir.work / "notes.txt", "not a picture");
    // A GIF up to the end of its colour table: 6 bytes of signature, 7 of screen descriptor and 3
    // * 256 of table, 781 in all. The semicolon added next is the trailer that ends the file, so
    // there is no image in it. This needs a case with 256 global colours whose first half is at
    // least 781 bytes long.
    std::vector<uint8_t> noImage(cut.begin(), cut.begin() + 13 + 3 * 256);
    noImage.push_back(';');
    writeFile(dir.work / "empty.gif", noImage);
    fs::create_directory(dir.work / "folder.gif");
    // missing.gif is never created, and folder.gif is a directory in spite of its name. The other
    // three exist as files and fail on what is in them.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"cut.gif", "image data ends too soon"},
        {"notes.txt", "not a picture file"},
        {"missing.gif", "No such file or directory"},
        {"empty.gif", "no image in the file"},
        {"folder.gif", "Is a directory"},
    };
    // Refused pictures are placed between good ones, so that a failure has good pictures still to
    // come after it. There must be at least as many good pictures as refused ones, or the last
    // refused ones would not reach the command line and their messages would not come.
    for (size_t i = 0; i < good.size(); ++i) {
        args.push_back(good[i]);
        if (i < refused.size())
            args.push_back(refused[i].first);
    }
    ProgramResult r = convertIn(dir.work, args);
    EXPECT_EQ(r.status, 1);
    // The messages are compared as a set, so this test does not depend on the order in which three
    // jobs report them.
    std::set<std::string> lines;
    std::istringstream errors(r.errors);
    for (std::string line; std::getline(errors, line);)
        lines.insert(line);
    std::set<std::string> wanted;
    for (const auto& [name, why] : refused)
        wanted.insert("tesseragrapher: " + name + ": " + why);
    EXPECT_EQ(lines, wanted);
    std::set<std::string> names = namesIn(dir.work);
    for (const std::string& name : good) {
        std::string out = name.substr(0, name.size() - 4) + ".ANS";
        ASSERT_TRUE(names.count(out)) << out;
        EXPECT_EQ(readText(dir.work / out), converted(dir.work / name)) << name;
    }
    for (const char* absent : {"cut.ANS", "notes.ANS", "missing.ANS", "empty.ANS", "folder.ANS"})
        EXPECT_FALSE(names.count(absent)) << absent;
    // cat.gif and the four refused files that are there.
    EXPECT_EQ(names.size(), 2 * good.size() + 5) << "no hidden partial files are left";
}

} // namespace

namespace {

// The PNG that ansilove makes of a file, with its options.
std::vector<uint8_t> ansilove(const fs::path& dir, const fs::path& file,
                              std::vector<std::string> options) {
    // The PNG is named after its source, so the renderings of two files can lie in one directory
    // without the second replacing the first.
    fs::path png = dir / (file.filename().string() + ".png");
    options.insert(options.begin(), {"/usr/bin/ansilove", "-q"});
    options.insert(options.end(), {"-o", png.string(), file.string()});
    ProgramResult r = runProgramIn(dir, options);
    EXPECT_EQ(r.status, 0) << r.output << r.errors;
    return readBytes(png);
}

TEST_F(Command, SauceRecordNamesThePictureItsLinesAndFont) {
    for (int lines : {50, 25}) {
        SCOPED_TRACE(lines);
        std::string plainName = "plain" + std::to_string(lines) + ".ans";
        std::string sauceName = "sauce" + std::to_string(lines) + ".ans";
        std::string l = std::to_string(lines);
        ASSERT_EQ(convertIn(dir.work, {"--lines", l, "-o", plainName, "cat.gif"}).status, 0);
        ASSERT_EQ(convertIn(dir.work, {"--lines", l, "--sauce", "-o", sauceName, "cat.gif"}).status,
                  0);
        std::string plain = readText(dir.work / plainName);
        std::string withRecord = readText(dir.work / sauceName);
        // What --sauce adds is one end-of-file character and a record of 128 bytes, behind a
        // picture that is otherwise unchanged.
        ASSERT_EQ(withRecord.size(), plain.size() + 1 + 128);
        EXPECT_EQ(withRecord.substr(0, plain.size()), plain);
        std::string record = withRecord.substr(plain.size() + 1);
        EXPECT_EQ(withRecord[plain.size()], '\x1a');
        EXPECT_EQ(record.substr(0, 7), "SAUCE00");
        // The title has a fixed width of 35 bytes and is padded with spaces: 3 letters and 32
        // spaces. The font's name at the end of the record is padded with zero bytes instead.
        EXPECT_EQ(record.substr(7, 35), "cat" + std::string(32, ' '));
        // Reads a 16-bit number stored low byte first. The casts to uint8_t matter where char is
        // signed: a byte of 0x80 or more would otherwise turn negative and spoil the upper bits.
        auto word = [&record](size_t at) {
            return uint8_t(record[at]) | uint8_t(record[at + 1]) << 8;
        };
        // The size takes four bytes, read as two words. For 70000 the low word is 4464 and the
        // high word 1, and 1 * 65536 + 4464 gives 70000 again.
        EXPECT_EQ(word(90) | word(92) << 16, int(plain.size())) << "the picture's size";
        EXPECT_EQ(record.substr(94, 2), std::string("\x01\x01", 2)) << "an ANSI picture";
        EXPECT_EQ(word(96), 80);
        EXPECT_EQ(word(98), lines);
        std::string font = lines == 50 ? "IBM VGA50" : "IBM VGA";
        // The last field fills bytes 106 to 127. "IBM VGA50" has 9 letters and so 13 zero bytes
        // after it, "IBM VGA" has 7 and 15.
        EXPECT_EQ(record.substr(106, 22), font + std::string(22 - font.size(), '\0'));
        // ansilove, told to take its options from the record, picks the layout's font itself.
        std::vector<std::string> fontOption;
        // At 25 lines the list stays empty, and the plain file is drawn with the font ansilove
        // uses when told nothing.
        if (lines == 50)
            fontOption = {"-f", "80x50"};
        EXPECT_EQ(ansilove(dir.out, dir.work / sauceName, {"-S"}),
                  ansilove(dir.out, dir.work / plainName, fontOption));
    }
}

} // namespace

namespace {

TEST_F(Command, PngBesideEachAnsiPictureIsItsRendering) {
    ProgramResult r = convertIn(dir.work, {"--png", "--lines", "25", "cat.gif"});
    ASSERT_EQ(r.status, 0) << r.errors;
    ASSERT_TRUE(fs::exists(dir.work / "cat.ANS.png"));
    // The reference is made by the render command from the ANSI file just written, so --png is
    // held to the same bytes that a separate rendering gives.
    ProgramResult render = runProgramIn(dir.work, {buildPath("tesseragrapher").string(), "render",
                                                   "cat.ANS", "-o", "reference.png"});
    ASSERT_EQ(render.status, 0) << render.errors;
    std::vector<uint8_t> png = readBytes(dir.work / "cat.ANS.png");
    EXPECT_EQ(png, readBytes(dir.work / "reference.png"));
    // The size is read from bytes 16 to 23, so a shorter file has to end the test here.
    ASSERT_GE(png.size(), 24u);
    // A PNG opens with 8 bytes of signature, then the length and type of its first chunk, 4 bytes
    // each; the width follows at byte 16 and the height at byte 20, high byte first. 640 is stored
    // as 0, 0, 2, 128, since 2 * 256 + 128 = 640.
    EXPECT_EQ(png[16] << 24 | png[17] << 16 | png[18] << 8 | png[19], 640);
    EXPECT_EQ(png[20] << 24 | png[21] << 16 | png[22] << 8 | png[23], 400) << "25 lines of 16";

    // A rendering already there is left alone, and the picture counts as failed.
    writeFile(dir.work / "other.ans.png", "not mine");
    ProgramResult taken = convertIn(dir.work, {"--png", "-o", "other.ans", "cat.gif"});
    EXPECT_EQ(taken.status, 1);
    EXPECT_EQ(taken.errors.rfind("tesseragrapher: cat.gif: other.ans.png: ", 0), 0u)
        << taken.errors;
    EXPECT_EQ(readText(dir.work / "other.ans.png"), "not mine");
}

// The limit on file sizes for a started program (a ChildSetup takes no context).
rlim_t fileSizeLimit = RLIM_INFINITY;

TEST_F(Command, APictureAndItsRenderingAppearTogetherOrNotAtAll) {
    // A run without a limit, made to learn the sizes of both files. Its files stay in the
    // directory, and its rendering serves as the reference for the later run.
    ProgramResult probe = convertIn(dir.work, {"--png", "-o", "probe.ans", "cat.gif"});
    ASSERT_EQ(probe.status, 0) << probe.errors;
    uintmax_t ansi = fs::file_size(dir.work / "probe.ans"),
              png = fs::file_size(dir.work / "probe.ans.png");
    ASSERT_LT(ansi, png) << "a limit between the two lets the picture be written, not the PNG";
    // As on a disk that fills between the two files.
    fileSizeLimit = rlim_t((ansi + png) / 2);
    // The limit is read from the global when the child is set up, so it has to be assigned before
    // the program is started. With files of, say, 8000 and 12000 bytes it is 10000: the picture
    // fits and the rendering does not.
    ChildSetup limit = [] {
        rlimit bytes{fileSizeLimit, fileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &bytes);
    };
    std::set<std::string> before = namesIn(dir.work);
    // Both ways of naming are tried: a name the program picks itself and one given with -o.
    for (std::vector<std::string> args :
         {std::vector<std::string>{"--png", "cat.gif"}, {"--png", "-o", "out.ans", "cat.gif"}}) {
        args.insert(args.begin(), {buildPath("tesseragrapher").string(), "convert"});
        ProgramResult full = runProgramIn(dir.work, args, limit);
        EXPECT_EQ(full.status, 1);
        EXPECT_NE(full.errors.find(std::strerror(EFBIG)), std::string::npos) << full.errors;
        EXPECT_EQ(namesIn(dir.work), before) << "neither file of the pair, nor a hidden one";
    }
    // The next run takes the first name, as nothing of the failed one is left.
    ProgramResult again = convertIn(dir.work, {"--png", "cat.gif"});
    EXPECT_EQ(again.status, 0) << again.errors;
    EXPECT_EQ(readBytes(dir.work / "cat.ANS.png"), readBytes(dir.work / "probe.ans.png"));
    // A rendering's name taken, the pair takes the next name that is free for both.
    fs::rename(dir.work / "cat.ANS", dir.work / "moved.ans");
    // cat.ANS is free again after the rename, but cat.ANS.png is still there. The picture may not
    // take a name its rendering cannot share, so both move on to .AN0.
    ProgramResult beside = convertIn(dir.work, {"--png", "-v", "cat.gif"});
    EXPECT_EQ(beside.status, 0) << beside.errors;
    EXPECT_EQ(beside.output, "cat.gif -> cat.AN0\ncat.gif -> cat.AN0.png\n");
    EXPECT_FALSE(fs::exists(dir.work / "cat.ANS"));
}

// Small files that claim pictures past the readers' limits (tests/pictures/bad, each named
// after what it claims) are refused as too large by every kind of output alike, quickly and
// with nothing written: the ANSI picture's path through the program's own GIF decoder too.
TEST(SizeLimits, EveryOutputRefusesTheSameFiles) {
    const char* files[] = {"gif-65535-cut.gif", "jpeg-progressive-cmyk-5792.jpg",
                           "png-interlaced-rgba16-5792.png", "tiff-one-strip-rgba16-5792.tif"};
    const std::vector<std::vector<std::string>> outputs = {{}, {"--to-gif"}, {"--png"}};
    for (const char* file : files) {
        for (const std::vector<std::string>& output : outputs) {
            // A directory for each pairing of file and output, so that the copied file is the only
            // name that may be there afterwards.
            TempDir dir;
            fs::copy_file(fs::path(TG_SOURCE_DIR) / "tests/pictures/bad" / file, dir.work / file);
            std::vector<std::string> args = output;
            args.push_back(file);
            ProgramResult r = convertIn(dir.work, args);
            std::string what = std::string(file) + (output.empty() ? "" : " " + output[0]);
            EXPECT_EQ(r.status, 1) << what << ": " << r.errors;
            EXPECT_EQ(r.errors, "tesseragrapher: " + std::string(file) + ": picture too large\n")
                << what;
            EXPECT_EQ(namesIn(dir.work), (std::set<std::string>{file})) << what;
        }
    }
}

} // namespace

namespace {

// --memory takes sizes as people write them: a binary multiple by its letter alone or with
// iB, a decimal one with B alone, as GNU's tools read them.
// The step the reader takes for --memory=TEXT, the size read when it runs, and the usage
// error's line when it does not.
struct MemoryRead {
    OptionReader::Step step;
    // Means something only when step is operands; after a usage error the tests look at the error
    // instead.
    uint64_t memory;
    std::string error;
};

// Runs the option parser alone, without starting the program, so the error lacks the
// "tesseragrapher convert: " that the program prints before it. The size is joined to its option
// by an equals sign, which lets an empty text or "-1G" through as the option's value.
MemoryRead parsedMemory(const char* text) {
    std::vector<std::string> words = {"convert", std::string("--memory=") + text, "cat.gif"};
    // These pointers lead into the strings of words, so words must neither grow nor go away while
    // the reader is in use.
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    OptionReader reader(convertOptions, int(argv.size()), argv.data());
    Parsed p = parseOptions(reader);
    return {p.step, p.options.memory, reader.why()};
}

TEST(MemorySize, TheFormsPeopleWriteAndWhatTheyMean) {
    constexpr uint64_t mebi = uint64_t(1) << 20, gibi = uint64_t(1) << 30;
    const struct {
        const char* text;
        // Zero can mark a refusal because no accepted size is below 16 MiB.
        uint64_t bytes; // 0: refused
        const char* why;
    } cases[] = {
        {"4G", 4 * gibi, "a letter alone is a binary multiple"},
        {"4g", 4 * gibi, "in either case"},
        {"4GiB", 4 * gibi, "iB says binary in so many words"},
        {"4gib", 4 * gibi, "in either case too"},
        {"4GB", 4000000000, "B alone is a decimal multiple, as dd and sort read it"},
        {"512MB", 512000000, "likewise of megabytes"},
        {"1.5G", 3 * gibi / 2, "a decimal fraction"},
        {"0.5GiB", gibi / 2, "a fraction below one"},
        {"2.25 GiB", 9 * gibi / 4, "a space between the number and its unit"},
        {"16777216", 16 * mebi, "plain bytes"},
        {"16777216B", 16 * mebi, "bytes with their letter"},
        {"1000T", 1000 * (uint64_t(1) << 40), "far beyond the machine, still a size"},
        {"16M", 16 * mebi, "the least there is"},
        {"4X", 0, "no such unit"},
        {"4GBB", 0, "a unit written twice"},
        {"1.G", 0, "a point without digits after it"},
        {".5G", 0, "a point without digits before it"},
        {"G", 0, "a unit without a number"},
        {"-1G", 0, "below nothing"},
        {"", 0, "nothing"},
    };
    for (const auto& c : cases) {
        MemoryRead p = parsedMemory(c.text);
        if (c.bytes == 0) {
            EXPECT_EQ(p.step, OptionReader::Step::usageError) << c.text << ": " << c.why;
            EXPECT_EQ(p.error, std::string("invalid argument '") + c.text +
                                   "' for '--memory': a size such as 512M, 4G, 4GiB or 1.5G")
                << c.why;
        } else {
            EXPECT_EQ(p.step, OptionReader::Step::operands) << c.text << ": " << p.error;
            // Fractions have to come out exact to the byte: 1.5G is 3 * 2^30 / 2 = 1610612736, and
            // 2.25 GiB is 9 * 2^30 / 4 = 2415919104.
            EXPECT_EQ(p.memory, c.bytes) << c.text << ": " << c.why;
        }
    }
    // What is a size but out of bounds says so.
    const struct {
        const char* text;
        const char* reason;
    } bounds[] = {
        {"15M", "too small: the least is 16M"},
        {"15.9M", "too small: the least is 16M"},
        {"8000000T", "too large: the most is 4194304T"},
        {"99999999999999999999999", "too large: the most is 4194304T"},
    };
    // Both ways of being too large get one message. 8000000T is about 8.8 * 10^18 bytes, which
    // still fits in 64 bits but is over the bound of 4194304T, or 2^62; the number of 23 digits
    // does not fit in 64 bits at all. 15.9M is checked as a fraction, not rounded up to 16M.
    for (const auto& b : bounds) {
        MemoryRead p = parsedMemory(b.text);
        EXPECT_EQ(p.step, OptionReader::Step::usageError) << b.text;
        EXPECT_EQ(p.error,
                  std::string("invalid argument '") + b.text + "' for '--memory': " + b.reason);
    }
}

} // namespace

namespace {

// A GIF the program's own check refuses is refused with what is wrong with it.
TEST(GifRefused, TheReasonIsWhatTheCheckFound) {
    TempDir dir;
    // The screen and the first image have separate sizes in a GIF, which is what the cases play
    // on. 32768 is one more than the longest side taken, and the image of 10 x 10 keeps the file
    // small however large a screen it claims.
    const struct {
        const char* why;
        int screenWidth, screenHeight, width, height;
        std::string reason;
    } cases[] = {
        {"an image wider than its screen", 10, 10, 20, 10,
         "the first image is larger than the picture's screen"},
        {"a screen past the sides the program takes, its image small", 65535, 65535, 10, 10,
         "the picture's screen is 65535 x 65535, wider or taller than the 32767 pixels a side "
         "that the program takes"},
        {"one side past them", 32768, 10, 10, 10,
         "the picture's screen is 32768 x 10, wider or taller than the 32767 pixels a side that "
         "the program takes"},
    };
    for (const auto& c : cases) {
        GifPicture gif;
        gif.screenWidth = c.screenWidth;
        gif.screenHeight = c.screenHeight;
        gif.globalTable = {{0, 0, 0}, {255, 255, 255}};
        gif.width = c.width;
        gif.height = c.height;
        // A chequerboard of the indexes 0 and 1, the only two the colour table above has. The
        // pixels are therefore valid in each case, and the sizes are the one thing to refuse.
        gif.pixel = [](int x, int y) { return (x + y) % 2; };
        writeFile(dir.work / "p.gif", makeGif(gif));
        std::string bytes, why;
        EXPECT_FALSE(ansiPictureOf((dir.work / "p.gif").string(), {}, bytes, why)) << c.why;
        EXPECT_EQ(why, c.reason) << c.why;
    }
}

} // namespace
