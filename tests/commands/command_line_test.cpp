// The command line end to end: the program run as a user runs it, on real files in a
// temporary directory, its standard input from a file where a test gives one.
#include "hosts/file_note.h"
#include "tests/convert/pictures.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <set>
#include <sys/stat.h>

namespace {

// The program is named by its path in the build tree, so the tests do not depend on a search of
// PATH.
std::string program() {
    return buildPath("tesseragrapher").string();
}

// Takes the arguments without the program's name, which is put in front here. Each argument is an
// element of its own, so a name with spaces or control bytes needs no quoting. The tests give
// relative names, which are looked up in cwd.
ProgramResult run(const fs::path& cwd, std::vector<std::string> args) {
    args.insert(args.begin(), program());
    return runProgramIn(cwd, args);
}

// The same with standard input read from `input`.
ProgramResult runWithInput(const fs::path& cwd, const fs::path& input,
                           std::vector<std::string> args) {
    // After the script, "sh" becomes $0, the input file $1, and the program with its arguments the
    // rest. The shift drops the input file, so "$@" is the command itself. The exec puts the
    // program in the shell's place, so the status returned is the program's own. Passing the names
    // as parameters, not in the script's text, spares them any quoting.
    args.insert(args.begin(), {"/bin/sh", "-c", "in=$1; shift; exec \"$@\" < \"$in\"", "sh",
                               input.string(), program()});
    return runProgramIn(cwd, args);
}

// Builds the whole of standard error for a usage error. With command "render" and what "invalid
// option -- 'x'", the first line is "tesseragrapher render: invalid option -- 'x'", and the second
// points to 'tesseragrapher render --help'. An empty command leaves the program's name alone in
// both places.
std::string usageLines(const std::string& command, const std::string& what) {
    std::string name = command.empty() ? "tesseragrapher" : "tesseragrapher " + command;
    return name + ": " + what + "\nTry '" + name + " --help' for more information.\n";
}

// Gives each test its own temporary directory, whose work part holds cat.gif and its default
// conversion, cat.ans. Tests use cat.ans both as an input and as the expected result of converting
// cat.gif again. A failed ASSERT in SetUp keeps the test's body from running on missing files.
class CommandLine : public ::testing::Test {
  protected:
    void SetUp() override {
        writeFile(dir.work / "cat.gif", makeGif(pictureCases()[0].gif));
        ProgramResult r = run(dir.work, {"convert", "-o", "cat.ans", "cat.gif"});
        ASSERT_EQ(r.status, 0) << r.errors;
        // Taken after the fixture's own two files are in place, so that a test which must write
        // nothing can compare the names in the directory with this set.
        before = namesIn(dir.work);
    }
    TempDir dir;
    std::set<std::string> before;
};

// One wrong command line and the error it must give. The why text appears only when the case
// fails, and command and what go to usageLines to make the expected message.
struct UsageCase {
    const char* why;
    std::vector<std::string> args; // after the program's name
    std::string command;           // whose usage error it is ("" for the program's)
    std::string what;              // the first line after "tesseragrapher COMMAND: "
};

// The messages are compared whole, so a change of wording in the program needs the same change
// here. Some cases name files that do not exist, such as a.ans and b.ans: the complaint must be
// about the command line, not about a file that cannot be opened. '--t' is ambiguous because both
// '--title' and '--to-gif' start with it. Control bytes are expected as the shell would need them
// typed, ESC as $'\033' and BEL as $'\a'.
const UsageCase usageCases[] = {
    // Options that mean nothing together.
    {"a GIF is never zoomed",
     {"convert", "--to-gif", "-z", "1", "cat.gif"},
     "convert",
     "options '--zoom' and '--to-gif' cannot be used together: a GIF keeps the whole picture"},
    {"nor centred",
     {"convert", "--to-gif", "--centre=10,10", "cat.gif"},
     "convert",
     "options '--centre' and '--to-gif' cannot be used together: a GIF keeps the whole picture"},
    {"nor laid out in lines",
     {"convert", "-l", "25", "--to-gif", "cat.gif"},
     "convert",
     "options '--lines' and '--to-gif' cannot be used together: a GIF keeps the whole picture"},
    {"a GIF carries no SAUCE record",
     {"convert", "--to-gif", "--sauce", "cat.gif"},
     "convert",
     "options '--sauce' and '--to-gif' cannot be used together: the record is for ANSI "
     "pictures"},
    {"nor a rendering",
     {"convert", "--png", "--to-gif", "cat.gif"},
     "convert",
     "options '--png' and '--to-gif' cannot be used together: a GIF has no rendering"},
    {"one output file is in no directory of outputs",
     {"convert", "-o", "a.ans", "-d", "out", "cat.gif"},
     "convert",
     "options '--output' and '--directory' cannot be used together: one names the output file, "
     "the other where outputs go"},
    {"a rendering has no place beside standard output",
     {"convert", "--png", "-o", "-", "cat.gif"},
     "convert",
     "option '--png' writes a file beside the output, which '-o -' does not have"},
    {"a record's field without the record",
     {"convert", "--title", "x", "cat.gif"},
     "convert",
     "option '--title' is a field of the record that '--sauce' writes: give '--sauce' too"},
    {"the author too",
     {"convert", "--author=me", "cat.gif"},
     "convert",
     "option '--author' is a field of the record that '--sauce' writes: give '--sauce' too"},
    {"the group too",
     {"convert", "--group=us", "cat.gif"},
     "convert",
     "option '--group' is a field of the record that '--sauce' writes: give '--sauce' too"},
    {"standard input has no name to write beside",
     {"convert", "-"},
     "convert",
     "a picture from standard input (-) has no name to write beside: give '--output=FILE', or "
     "'-o -' for standard output"},
    {"standard input is read once",
     {"convert", "-o", "-", "-", "-"},
     "convert",
     "standard input (-) can be read once only"},
    // The reader's own errors, the same for every command.
    {"a long option of no value given one",
     {"render", "--force=yes", "cat.ans"},
     "render",
     "option '--force' doesn't allow an argument"},
    {"an unknown long option",
     {"render", "--frobnicate", "cat.ans"},
     "render",
     "unrecognized option '--frobnicate'"},
    {"an unknown letter", {"render", "-x", "cat.ans"}, "render", "invalid option -- 'x'"},
    {"a missing value is named by its long name",
     {"render", "cat.ans", "-o"},
     "render",
     "option '--output' needs an argument"},
    {"an abbreviation of two options",
     {"convert", "--t", "cat.gif"},
     "convert",
     "option '--t' is ambiguous"},
    {"an option typed with control bytes is quoted",
     {"render", "--\x1b]0;x\a", "cat.ans"},
     "render",
     "unrecognized option '--'$'\\033'']0;x'$'\\a'"},
    {"render takes one picture",
     {"render", "a.ans", "b.ans"},
     "render",
     "one picture at a time, and 2 are given"},
    {"render never writes over its picture",
     {"render", "cat.ans", "-o", "cat.ans"},
     "render",
     "the PNG would be written over its picture"},
    {"render of standard input needs a name",
     {"render", "-"},
     "render",
     "a picture from standard input (-) has no name to write beside: give '--output=FILE', or "
     "'-o -' for standard output"},
    {"render's output is a name or standard output",
     {"render", "-o", "", "cat.ans"},
     "render",
     "option '--output' needs a file name, or - for standard output"},
    // The program's own.
    {"the program's unknown option", {"--frobnicate"}, "", "unrecognized option '--frobnicate'"},
    {"a host that is none",
     {"--host=tv"},
     "",
     "invalid argument 'tv' for '--host': --host=window or --host=terminal"},
    {"help of a command that is none", {"help", "frob"}, "", "help: no command is called frob"},
    {"a mistyped command, which names no file either",
     {"conver", "cat.gif"},
     "",
     "no command or file is called conver; the commands are convert, show, render, help"},
};

TEST_F(CommandLine, UsageErrorsHaveOneFormAndExitWithTwo) {
    for (const UsageCase& c : usageCases) {
        ProgramResult r = run(dir.work, c.args);
        // Status 2 is for a command line that is wrong in itself. A right one whose picture or
        // output is refused ends with 1, as the tests further down expect.
        EXPECT_EQ(r.status, 2) << c.why;
        EXPECT_EQ(r.errors, usageLines(c.command, c.what)) << c.why;
        // The message belongs to standard error alone: with '-o -', standard output is where the
        // picture goes, and a reader there must not get an error text as picture data.
        EXPECT_EQ(r.output, "") << c.why;
    }
    // One comparison after the loop covers all the cases, since an a.ans or an out directory left
    // by one of them would still make the sets differ.
    EXPECT_EQ(namesIn(dir.work), before) << "no usage error writes a file";
}

TEST_F(CommandLine, EveryCommandHasHelpAndVersion) {
    // The front door names every command; each command's help is the same by every way in.
    ProgramResult top = run(dir.work, {"--help"});
    // Help that was asked for is a success: status 0, the text on standard output, and nothing on
    // standard error.
    EXPECT_EQ(top.status, 0);
    EXPECT_EQ(top.errors, "");
    // The first list spells out its type because the bare braces after it have none to deduce;
    // they take the type of the first.
    for (const std::vector<std::string>& same :
         {std::vector<std::string>{"-h"}, {"help"}, {"help", "help"}})
        EXPECT_EQ(run(dir.work, same).output, top.output) << same.back();
    for (const char* command : {"convert", "show", "render"}) {
        SCOPED_TRACE(command);
        // The line break and two spaces before the name and the space after it tie the match to
        // the command's own line in the list. A mention within a sentence would not count.
        EXPECT_NE(top.output.find(std::string("\n  ") + command + " "), std::string::npos)
            << "listed with its line";
        ProgramResult help = run(dir.work, {command, "--help"});
        EXPECT_EQ(help.status, 0) << help.errors;
        EXPECT_NE(help.output.find(std::string("tesseragrapher ") + command), std::string::npos);
        EXPECT_EQ(run(dir.work, {"help", command}).output, help.output);
        ProgramResult version = run(dir.work, {command, "--version"});
        EXPECT_EQ(version.status, 0);
        // With a start position of 0, rfind can match only at the very beginning, so this is a
        // test for a prefix. The text after the prefix, the version itself, is left open so that a
        // new version does not break the test.
        EXPECT_EQ(version.output.rfind(std::string("tesseragrapher ") + command + " ", 0), 0u);
    }
    for (const char* command : {"convert", "show", "render"})
        EXPECT_EQ(run(dir.work, {command, "-h"}).output, run(dir.work, {command, "--help"}).output)
            << command;
    ProgramResult version = run(dir.work, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output.rfind("tesseragrapher ", 0), 0u);
}

TEST_F(CommandLine, OptionsAndNamesComeInAnyOrderAndDoubleDashEndsTheOptions) {
    // A copy of cat.ans under a name that starts like an option. As the contents are equal, the
    // rendering of either file must give the same bytes, whatever the name.
    fs::copy_file(dir.work / "cat.ans", dir.work / "-a.ans");
    ProgramResult r = run(dir.work, {"render", "-o", "dash.png", "--", "-a.ans"});
    EXPECT_EQ(r.status, 0) << r.errors;
    // '--out' and '--asp' are starts of '--output' and '--aspect', long enough to fit no other
    // option of render. They stand after the picture's name here, while the run below gives the
    // same options in full before it.
    r = run(dir.work, {"render", "cat.ans", "--out=after.png", "--asp"});
    EXPECT_EQ(r.status, 0) << r.errors << "options after the name, shortened";
    ASSERT_EQ(run(dir.work, {"render", "--aspect", "-o", "before.png", "cat.ans"}).status, 0);
    EXPECT_EQ(readBytes(dir.work / "after.png"), readBytes(dir.work / "before.png"));
    // Rendered without '--aspect', this is the measure for dash.png. Had the name after the double
    // dash been read as options, the two files would differ or the first run would have failed.
    ASSERT_EQ(run(dir.work, {"render", "-o", "plain.png", "cat.ans"}).status, 0);
    EXPECT_EQ(readBytes(dir.work / "dash.png"), readBytes(dir.work / "plain.png"))
        << "-a.ans is a name after --, not --aspect";
}

// Each option spelt the British way has the American spelling beside it, doing the same: the
// same file or screen, which differs from the default's so that an ignored option shows.
TEST_F(CommandLine, BothSpellingsAreTheSameOption) {
    // The two spellings part after "cent", so '--centr' and '--cente' are the shortest starts that
    // fit only one of them. The neither list is the same command without the option, for the check
    // that the option has an effect.
    const struct {
        const char* why;
        std::vector<std::string> british, american, neither; // each writes to standard output
    } cases[] = {
        {"the view's centre",
         {"convert", "-z", "1", "--centre=0,0", "-o", "-", "cat.gif"},
         {"convert", "-z", "1", "--center=0,0", "-o", "-", "cat.gif"},
         {"convert", "-z", "1", "-o", "-", "cat.gif"}},
        {"each shortened to a start of its own",
         {"convert", "-z", "1", "--centr=0,0", "-o", "-", "cat.gif"},
         {"convert", "-z", "1", "--cente=0,0", "-o", "-", "cat.gif"},
         {"convert", "-z", "1", "-o", "-", "cat.gif"}},
        {"show's colours",
         {"show", "--colours", "16", "cat.ans"},
         {"show", "--colors", "16", "cat.ans"},
         {"show", "cat.ans"}},
    };
    for (const auto& c : cases) {
        ProgramResult british = run(dir.work, c.british);
        ProgramResult american = run(dir.work, c.american);
        EXPECT_EQ(british.status, 0) << c.why << "\n" << british.errors;
        EXPECT_EQ(american.status, 0) << c.why << "\n" << american.errors;
        // Two runs that both wrote nothing would also be equal, so the output must hold something
        // before the comparison means anything.
        EXPECT_NE(british.output, "") << c.why;
        EXPECT_EQ(american.output, british.output) << c.why;
        // An option accepted but ignored would make both spellings agree with each other and with
        // the default, which this excludes.
        EXPECT_NE(run(dir.work, c.neither).output, british.output) << c.why << ": taken at all";
    }
}

TEST_F(CommandLine, APictureGivenToTheProgramIsAnsweredWithWhatToRun) {
    fs::create_directory(dir.work / "my pictures");
    // The directory's name has a space, so the commands in the answer are right only if they quote
    // it, and the file is outside the current directory, so the answer must include a cd.
    fs::copy_file(dir.work / "cat.gif", dir.work / "my pictures" / "cat.gif");
    // Only the first bytes are those of a JPEG. The answer has to come without the picture being
    // decoded, as the rest of it is plain text.
    writeFile(dir.work / "photo.jpg", "\xff\xd8\xff\xe0 not much of a JPEG");
    const struct {
        const char* why;
        std::string picture;
        std::vector<std::string> lines; // that standard error holds
    } cases[] = {
        {"a GIF in another directory: open it there",
         "my pictures/cat.gif",
         {"tesseragrapher: 'my pictures/cat.gif': the interactive program asks for its picture at "
          "its prompt",
          "  tesseragrapher convert 'my pictures/cat.gif'",
          "  cd 'my pictures/' && tesseragrapher"}},
        {"another picture: make a GIF of it first",
         "photo.jpg",
         {"  tesseragrapher convert photo.jpg", "  tesseragrapher convert --to-gif photo.jpg"}},
    };
    for (const auto& c : cases) {
        ProgramResult r = run(dir.work, {c.picture});
        EXPECT_EQ(r.status, 2) << c.why;
        // Looks for each expected line with its line end, and leaves open what else the message
        // says and in which order. A line that went on after the expected text would fail.
        for (const std::string& line : c.lines)
            EXPECT_NE(r.errors.find(line + "\n"), std::string::npos) << c.why << "\n" << r.errors;
    }
}

// Every byte the program writes to a terminal about hostile names: none of them a control byte
// but the line ends, and each line about one name.
TEST_F(CommandLine, HostileNamesNeverReachTheTerminalRaw) {
    // The first name holds the sequence that sets a terminal's window title, the second a line
    // break that would make one name look like two lines, and the third bytes that are not UTF-8.
    const std::string title = "x\x1b]0;PWN\a.gif", newline = "a\nb.gif", bad = "\xff\xfe.gif";
    for (const std::string& name : {title, newline, bad})
        fs::copy_file(dir.work / "cat.gif", dir.work / name);
    // The name holds the sequence that clears a terminal's screen, and the file's text has a
    // colour sequence of its own. It is a real ANSI picture, so render can succeed on it.
    writeFile(dir.work / "\x1b[2J.ans", "\x1b[31mred");
    // The order matters for the two equal render runs: the first writes the PNG and says nothing,
    // and the second is refused because the PNG exists. Every row has at least two arguments,
    // since the failure messages print the first two.
    const struct {
        std::vector<std::string> args;
        bool says; // writes something about the names
    } runs[] = {
        {{"convert", "-v", title, newline, bad, "missing\x1b[31m.gif"}, true},
        {{"convert", "-v", "--png", "-j", "2", title, newline}, true},
        {{"convert", "-o", "\x1b[2J.ans", title}, true},
        {{"render", "-v\a"}, true},
        {{"render", "\x1b[2J.ans"}, false},
        {{"render", "\x1b[2J.ans"}, true}, // the PNG is there now: its name in the refusal
        {{"render", "missing\x1b]0;x\a.ans"}, true},
        {{"show", "missing\x1b]0;x\a.ans"}, true},
        {{title, "--host=window"}, true},
    };
    for (const auto& [args, says] : runs) {
        ProgramResult r = run(dir.work, args);
        // Both streams are checked, because -v reports on standard output while errors go to
        // standard error. The byte is taken as unsigned char: as a signed char, values from 0x80
        // up would be negative and fail the test against 0x20.
        for (const std::string& text : {r.errors, r.output})
            for (unsigned char byte : text)
                ASSERT_TRUE(byte == '\n' || (byte >= 0x20 && byte != 0x7f))
                    << args[0] << " " << args[1] << ": byte " << int(byte) << " in\n"
                    << text;
        // Makes sure the byte check had something to look at in the runs that must speak, and that
        // a render which succeeds without -v stays silent.
        EXPECT_EQ(r.errors + r.output != "", says) << args[0] << " " << args[1];
    }
    // -v names each file it wrote on a line of its own, after its picture, as the shell would
    // need them typed.
    ProgramResult r = run(dir.work, {"convert", "-v", newline});
    // The quoted form joins three pieces: 'a', then $'\n' for the line break, then 'b.gif'. Typed
    // into a shell they give the name back, and the report stays on one line.
    EXPECT_EQ(r.output, "'a'$'\\n''b.gif' -> 'a'$'\\n''b.AN1'\n") << r.errors;
}

TEST_F(CommandLine, StandardInputIsAPicture) {
    // The fixture made cat.ans from cat.gif with the default options, so converting the same bytes
    // from standard input must give exactly this text.
    std::string fromFile = readText(dir.work / "cat.ans");
    ProgramResult piped = runWithInput(dir.work, dir.work / "cat.gif", {"convert", "-o", "-", "-"});
    EXPECT_EQ(piped.status, 0) << piped.errors;
    EXPECT_EQ(piped.output, fromFile);
    // Every other picture kind goes through the same readers.
    writeRgbPng((dir.work / "rgb.png").string(), 64, 40, std::vector<uint8_t>(64 * 40 * 3, 77));
    ASSERT_EQ(run(dir.work, {"convert", "-o", "rgb.ans", "rgb.png"}).status, 0);
    ProgramResult png = runWithInput(dir.work, dir.work / "rgb.png",
                                     {"convert", "--to-gif", "-o", "piped.gif", "-"});
    EXPECT_EQ(png.status, 0) << png.errors;
    ASSERT_EQ(run(dir.work, {"convert", "--to-gif", "-o", "file.gif", "rgb.png"}).status, 0);
    // The two runs differ only in where the PNG comes from, so any difference in the GIFs would
    // come from reading standard input.
    EXPECT_EQ(readBytes(dir.work / "piped.gif"), readBytes(dir.work / "file.gif"));
    // render reads it too, to the same PNG as from the file.
    ProgramResult rendered =
        runWithInput(dir.work, dir.work / "cat.ans", {"render", "-", "-o", "piped.png"});
    EXPECT_EQ(rendered.status, 0) << rendered.errors;
    // Without -o, render names its output after the picture, cat.ans.png, which is what the piped
    // rendering is compared with.
    ASSERT_EQ(run(dir.work, {"render", "cat.ans"}).status, 0);
    EXPECT_EQ(readBytes(dir.work / "piped.png"), readBytes(dir.work / "cat.ans.png"));

    // The inputs lie in dir.out, away from the directory in which the program runs and writes its
    // files.
    writeFile(dir.out / "empty", "");
    writeFile(dir.out / "text", "no picture at all");
    const struct {
        const char* why;
        fs::path input;
        std::vector<std::string> args;
        std::string errors;
    } refused[] = {
        {"an empty stream",
         dir.out / "empty",
         {"convert", "-o", "-", "-"},
         "tesseragrapher: standard input: nothing to read: standard input is empty\n"},
        {"for render too",
         dir.out / "empty",
         {"render", "-o", "x.png", "-"},
         "tesseragrapher: standard input: nothing to read: standard input is empty\n"},
        {"a stream of no known picture",
         dir.out / "text",
         {"convert", "-o", "-", "-"},
         "tesseragrapher: standard input: not a picture file\n"},
    };
    for (const auto& c : refused) {
        ProgramResult r = runWithInput(dir.work, c.input, c.args);
        // The command line itself is right and only its input is refused, so the status is 1 and
        // no "Try ... --help" line follows the message.
        EXPECT_EQ(r.status, 1) << c.why;
        EXPECT_EQ(r.errors, c.errors) << c.why;
        EXPECT_EQ(r.output, "") << c.why;
    }
    // A refused stream must not leave an empty or partial output file behind. Of the refused
    // cases, only the render one names a file.
    EXPECT_FALSE(fs::exists(dir.work / "x.png"));
}

TEST_F(CommandLine, StandardInputPastTheLimitIsRefusedUnread) {
    // A stream longer than the largest picture of its kind: refused at the limit, whatever
    // follows, with nothing written.
    const struct {
        const char* why;
        const char* bytes;
        // Goes into the shell's script as it stands and is split there at its spaces, so it can
        // hold only plain words without quoting.
        std::string command; // reading standard input
        std::string limit;
    } cases[] = {
        {"render takes any picture too, so the larger limit", "140000000", "render -o big.png -",
         "128 MB"},
        {"convert: past the largest picture, which starts as one", "140000000",
         "convert -o big.ans -", "128 MB"},
        {"show takes any picture, so the larger limit", "140000000", "show -", "128 MB"},
    };
    for (const auto& c : cases) {
        // The printf writes the eight bytes that open every PNG, so the stream passes as a picture
        // at its start and only its length can be the reason for the refusal. The zeros that
        // follow bring it to 140,000,008 bytes, above 128 MB whether a megabyte is 1,000,000 or
        // 1,048,576 bytes. A pipeline's status is that of its last command, here the program.
        ProgramResult r =
            runProgramIn(dir.work, {"/bin/sh", "-c",
                                    std::string("{ printf '\\211PNG\\r\\n\\032\\n'; head -c ") +
                                        c.bytes + " /dev/zero; } | \"$0\" " + c.command,
                                    program()});
        EXPECT_EQ(r.status, 1) << c.why;
        EXPECT_EQ(r.errors, "tesseragrapher: standard input: more than " + c.limit +
                                ", the most a picture read from a pipe may hold\n")
            << c.why;
        EXPECT_EQ(r.output, "") << c.why;
    }
    // Neither big.png nor big.ans may appear, not even as a partial file.
    EXPECT_EQ(namesIn(dir.work), before);
}

TEST_F(CommandLine, AStreamIsJudgedByItsFirstBytesBeforeItIsRead) {
    // Standard input shared with a command after convert: what convert leaves unread of a
    // megabyte that is no picture is there for the next one to count.
    writeFile(dir.out / "zeros", std::string(1 << 20, '\0'));
    // The braces open the file once for both commands, which then share one read position. When
    // convert stops, cat goes on from there, so wc counts exactly what convert did not take.
    ProgramResult r =
        runProgramIn(dir.work, {"/bin/sh", "-c", "{ \"$0\" convert -o - -; cat | wc -c; } < \"$1\"",
                                program(), (dir.out / "zeros").string()});
    EXPECT_EQ(r.errors, "tesseragrapher: standard input: not a picture file\n");
    // 1,048,576 - 32 = 1,048,544. A buffered read that took a larger block from the stream would
    // leave fewer bytes and fail here. stoul skips the spaces that some versions of wc put before
    // the number.
    EXPECT_EQ(std::stoul(r.output), (1u << 20) - 32) << "only the first 32 bytes were read";
}

TEST_F(CommandLine, APipeNamedIsReadOnceAsStandardInputIs) {
    writeRgbPng((dir.work / "rgb.png").string(), 64, 40, std::vector<uint8_t>(64 * 40 * 3, 77));
    // The conversion of the ordinary file is the measure for the PNG that comes through the pipe;
    // for the GIF, the fixture's cat.ans serves.
    ASSERT_EQ(run(dir.work, {"convert", "-o", "rgb.ans", "rgb.png"}).status, 0);
    writeFile(dir.out / "zeros", std::string(1 << 20, '\0'));
    const struct {
        const char* why;
        fs::path source; // what a writer puts into the pipe
        // An empty converted marks a case that must be refused; otherwise it names the file in the
        // work directory whose text the output has to equal.
        std::string errors, converted;
    } cases[] = {
        {"a GIF, whose first bytes are looked at before it is read", dir.work / "cat.gif", "",
         "cat.ans"},
        {"a PNG, which its reader opens by name", dir.work / "rgb.png", "", "rgb.ans"},
        {"no picture: refused at its first bytes", dir.out / "zeros",
         "tesseragrapher: pipe: not a picture file\n", ""},
    };
    for (const auto& c : cases) {
        // mkfifo fails if the name is already there, so the last case's pipe goes first. Its
        // output goes too, so that the comparison below cannot be met by an old file.
        fs::remove(dir.work / "pipe");
        fs::remove(dir.work / "piped.ans");
        ASSERT_EQ(::mkfifo((dir.work / "pipe").c_str(), 0600), 0);
        // The writer may find the pipe closed early, when its bytes are refused. A reader that
        // opened the pipe twice would wait for a second writer: the run is stopped then.
        ProgramResult r = runProgramWithin(
            dir.work,
            {"/bin/sh", "-c", "cat \"$1\" > pipe 2>/dev/null & \"$0\" convert -o piped.ans pipe",
             program(), c.source.string()},
            {}, 60000);
        // The writer's own complaints about a closed pipe are sent to /dev/null, so the text
        // compared here is the program's alone.
        EXPECT_EQ(r.errors, c.errors) << c.why;
        EXPECT_EQ(r.status, c.converted.empty() ? 1 : 0) << c.why;
        if (!c.converted.empty()) {
            EXPECT_EQ(readText(dir.work / "piped.ans"), readText(dir.work / c.converted)) << c.why;
        }
    }
}

TEST_F(CommandLine, SauceFieldsAreTheRecordsInTheirLengthsAndCharacters) {
    // Converts the picture with the given options and returns the last 128 bytes of the file,
    // where a SAUCE record stands, with what the program wrote to standard error. The old s.ans is
    // removed first, so the record read is this run's own.
    auto record = [&](std::vector<std::string> options) {
        fs::remove(dir.work / "s.ans");
        options.insert(options.begin(), {"convert", "--sauce", "-o", "s.ans"});
        options.push_back("cat.gif");
        ProgramResult r = run(dir.work, options);
        EXPECT_EQ(r.status, 0) << r.errors;
        std::string file = readText(dir.work / "s.ans");
        return std::make_pair(file.substr(file.size() - 128), r.errors);
    };
    const struct {
        const char* why;
        std::vector<std::string> options;
        // Given without the padding, which the check adds. In the UTF-8 case, e with an acute
        // accent becomes byte 0x82 and the full block 0xDB, their places in code page 437, while
        // the author's character has no place there and becomes a question mark. In the last case
        // 25 letters are cut to 20.
        std::string title, author, group; // as the record holds them, padded
        std::string warnings;
    } cases[] = {
        {"the defaults: the picture's name, no author, no group", {}, "cat", "", "", ""},
        {"each field as given",
         {"--title=Cat at rest", "--author", "Ann", "--group=Blocks"},
         "Cat at rest",
         "Ann",
         "Blocks",
         ""},
        {"UTF-8 typed is the PC's characters",
         {"--title=Caf\xc3\xa9 \xe2\x96\x88", "--author=\xe6\x97\xa5"},
         "Caf\x82 \xdb",
         "?",
         "",
         "tesseragrapher convert: option '--author': characters code page 437 does not have are "
         "written as ?\n"},
        {"a field too long is cut, with a warning",
         {"--group=" + std::string(25, 'g')},
         "cat",
         "",
         std::string(20, 'g'),
         "tesseragrapher convert: option '--group' is cut to its field's 20 characters: '" +
             std::string(20, 'g') + "'\n"},
    };
    for (const auto& c : cases) {
        auto [sauce, warnings] = record(c.options);
        EXPECT_EQ(sauce.substr(0, 7), "SAUCE00") << c.why;
        auto padded = [](std::string text, size_t size) {
            // The text must not be longer than size: the subtraction is unsigned and would wrap to
            // a huge count.
            return text + std::string(size - text.size(), ' ');
        };
        // The fields follow one another without gaps after the seven bytes of "SAUCE00": the title
        // at 7 for 35 bytes, the author at 7 + 35 = 42 for 20, and the group at 42 + 20 = 62 for
        // 20.
        EXPECT_EQ(sauce.substr(7, 35), padded(c.title, 35)) << c.why;
        EXPECT_EQ(sauce.substr(42, 20), padded(c.author, 20)) << c.why;
        EXPECT_EQ(sauce.substr(62, 20), padded(c.group, 20)) << c.why;
        // Compared whole, so a case with an empty text also checks that the program gave no
        // warning.
        EXPECT_EQ(warnings, c.warnings) << c.why;
    }
}

TEST_F(CommandLine, OutputRefusesANameThatDiffersOnlyInCase) {
    // The text is no picture, just something to recognise: if it is still there after the run, the
    // file was not overwritten.
    writeFile(dir.work / "kept.ans", "earlier");
    ProgramResult r = run(dir.work, {"convert", "-o", "KEPT.ANS", "cat.gif"});
    // The command line is valid and the refusal comes from what the directory holds, hence 1 and
    // not the 2 of a usage error.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, "tesseragrapher: cat.gif: KEPT.ANS differs only in case from kept.ans, "
                        "which exists; it is left as it is\n");
    EXPECT_EQ(readText(dir.work / "kept.ans"), "earlier");
    // Tells the two names apart only on a file system that distinguishes case; there, a file
    // written beside the old one would show.
    EXPECT_FALSE(fs::exists(dir.work / "KEPT.ANS"));
}

} // namespace

namespace {

// The line a host shows for a saved file (the window's title, the terminal's spare line,
// standard error) holds the name as the program gave it, quoted as a message is.
TEST(HostLines, ASavedFilesNoteQuotesItsName) {
    TempDir dir;
    // The picture is a colour sequence and a single character on a single line, which the note
    // gives as 1 x 1.
    writeFile(dir.work / "CAT.ANS", "\x1b[31mx\r\n");
    const struct {
        const char* why;
        std::string dosName, note;
    } cases[] = {
        {"a plain name as it is", "CAT.ANS", "saved CAT.ANS, 1 x 1"},
        {"a control byte escaped", "C\x1b[2J.ANS", "saved 'C'$'\\033''[2J.ANS', 1 x 1"},
        {"a byte of the PC's own characters escaped", "CAF\x82.ANS",
         "saved 'CAF'$'\\202''.ANS', 1 x 1"},
    };
    // The name shown comes from dosName and the size from the file at the host path, so one real
    // file serves all three names. Bytes are escaped in octal: 0x1b becomes \033 and 0x82 becomes
    // \202.
    for (const auto& c : cases)
        EXPECT_EQ(writtenFileNote({c.dosName, (dir.work / "CAT.ANS").string(), 9}), c.note)
            << c.why;
}

// So does the line for a picture the program refuses, in the command it gives to run: a
// name of the PC's own characters is no UTF-8, and pasted as shown it must name the file.
TEST(HostLines, ARefusedPicturesNoteQuotesItsNameInTheCommandToo) {
    const struct {
        const char* why;
        // The leading "./" is dropped, while a real directory such as PICS/ stays, since the
        // command needs it to find the file. The quotes are part of name because the note must
        // show them.
        std::string hostPath, name; // as the note shows it, twice
    } cases[] = {
        {"a plain name as it is, without the current directory", "./CAT.GIF", "CAT.GIF"},
        {"a directory kept", "PICS/CAT.GIF", "PICS/CAT.GIF"},
        {"a space quoted", "./MY CAT.GIF", "'MY CAT.GIF'"},
        {"a byte of the PC's own characters escaped", "./CAF\x82.GIF", "'CAF'$'\\202''.GIF'"},
    };
    // For "./MY CAT.GIF" the note starts with 'MY CAT.GIF' in quotes and ends with the same quoted
    // name as the last word of the convert command, so the command can be pasted into a shell as
    // it stands.
    for (const auto& c : cases)
        EXPECT_EQ(refusedPictureNote(c.hostPath),
                  c.name +
                      " is not a GIF the program opens; to make one: tesseragrapher "
                      "convert --to-gif -v " +
                      c.name)
            << c.why;
}

} // namespace
