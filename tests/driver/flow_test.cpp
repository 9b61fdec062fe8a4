// The program's start, its screens and its ends, driven through the headless host.
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The text screen after the script lines `before`; then the lines `after` end the program.
std::string screenBetween(const std::string& before, const std::string& after) {
    TempDir dir;
    // The lines in `after` must bring the program to its own end: a script that runs out gives
    // status 255, not 0.
    HeadlessRun run =
        runHeadless(dir, before + "screen " + (dir.out / "screen.txt").string() + "\n" + after);
    EXPECT_EQ(run.status, 0);
    return readText(dir.out / "screen.txt");
}

TEST(TitleScreen, ShowsItsRowsAndWaitsForAKey) {
    // The first Enter leaves the title; the second is an empty answer at the prompt, which ends
    // the program.
    std::string title = screenBetween("", "key Enter\nkey Enter\n");
    expectGolden(title, "driver/title.txt");
    EXPECT_EQ(screenRow(title, 15), "                              < HIT ANY KEY >");
}

TEST(TitleScreen, AnyKeyEndsTheWaitButAModifierAloneDoesNot) {
    const char* endingKeys[] = {"text x", "key F10", "key Up", "key Del", "key Esc"};
    for (const char* key : endingKeys) {
        TempDir dir;
        // One run takes both pictures: still.txt after the three modifiers, where the title must
        // remain, and next.txt after the key under test, where the help must show. The last Enter
        // answers the prompt empty to end the run.
        std::string script = "key Shift\nkey Ctrl\nkey Alt\nscreen " +
                             (dir.out / "still.txt").string() + "\n" + key + "\nscreen " +
                             (dir.out / "next.txt").string() + "\nkey Enter\n";
        HeadlessRun run = runHeadless(dir, script);
        EXPECT_EQ(run.status, 0) << key;
        EXPECT_EQ(screenRow(readText(dir.out / "still.txt"), 15),
                  "                              < HIT ANY KEY >");
        EXPECT_EQ(screenRow(readText(dir.out / "next.txt"), 6),
                  "  Once GIF is loaded up and palette is converted, commands are:")
            << key;
    }
}

TEST(HelpScreen, ShowsItsRowsAndThePrompt) {
    std::string help = screenBetween("key Enter\n", "key Enter\n");
    expectGolden(help, "driver/help.txt");
    // A row is 80 characters and a newline, so row 19 starts at 18 * 81 = 1458. Cutting it from
    // the raw text keeps the columns fixed: label at 0, field at 23, hint at 51.
    std::string row19 = help.substr(18 * 81, 80);
    EXPECT_EQ(row19.substr(0, 23), "Enter Filename (.GIF): ");
    EXPECT_EQ(row19.substr(23, 2), "? ");
    EXPECT_EQ(row19.substr(51, 27), "('?' or wildcards for list)");
}

TEST(ClosingScreen, AnEmptyOrBlankAnswerEndsTheProgram) {
    // Spaces and tabs alone must count as no answer, just like a bare Enter.
    for (const char* answer : {"key Enter", "text      \nkey Enter", "text \t \nkey Enter"}) {
        TempDir dir;
        HeadlessRun run = runHeadless(dir, std::string("key Enter\n") + answer + "\n");
        EXPECT_EQ(run.status, 0) << answer;
        expectGolden(run.endScreen, "driver/closing.txt");
    }
}

TEST(NoAdapter, TheMessageIsTheOnlyOutput) {
    TempDir dir;
    // The Enter in the script is there to stay unread, which the key-polls count confirms below.
    HeadlessRun run = runHeadless(dir, "key Enter\n", {"--no-vga"});
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> rows = screenRows(run.endScreen);
    // The rows are indexed from 0 here, while screenRow counts from 1.
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[0], "");
    EXPECT_EQ(rows[1], "This Program Requires A VGA Adapter.");
    EXPECT_EQ(rows[2], "");
    EXPECT_EQ(rows[3], "");
    // The stop report says where the program stopped and why.
    EXPECT_NE(rows[4].find("STOP"), std::string::npos);
    EXPECT_NE(rows[5].find("--no-vga"), std::string::npos); // the cause, on lines of its own
    for (size_t i = 6; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], "") << i;
    EXPECT_EQ(std::count(run.report.begin(), run.report.end(), '\n'), 4); // the report was written
    EXPECT_NE(run.report.find("key-polls 0"), std::string::npos);         // no key was ever read
}

TEST(Failures, TheEndOfTheScriptIsAnUnhandledFailure) {
    TempDir dir;
    // The only key is spent on the title, so the prompt finds no input left.
    HeadlessRun run = runHeadless(dir, "key Enter\n");
    EXPECT_EQ(run.status, 255);
    EXPECT_NE(run.errors.find("input ended"), std::string::npos);
    EXPECT_EQ(screenRow(run.endScreen, 2), "The program has stopped: input ended");
}

// A picture that the listing shows but that cannot be opened ends the program as a failed
// platform operation: the message names it on standard error and, in words, on the screen,
// whatever the screen showed before.
TEST(Failures, APictureThatCannotBeOpenedIsNamedOnTheScreen) {
    TempDir dir;
    writeFile(dir.work / "CAT.GIF", "GIF89a, not to be read");
    fs::permissions(dir.work / "CAT.GIF", fs::perms::none);
    // The probe reads the file under the same restriction as the program will; if cat succeeds,
    // mode 000 blocks nothing here and the test would prove nothing.
    if (runProgramIn(dir.work, {"/bin/cat", "CAT.GIF"}, withoutOverridingFileModes).status == 0)
        GTEST_SKIP() << "a file of mode 000 can still be read here (root keeps its rights)";
    fs::path listing = dir.out / "listing.txt";
    // The listing is captured before the name is typed, since the failure screen replaces it. CAT
    // is typed without its extension, which the message then shows.
    HeadlessRun run = runHeadless(
        dir, "key Enter\ntext ?\nkey Enter\nscreen " + listing.string() + "\ntext CAT\nkey Enter\n",
        {}, withoutOverridingFileModes);
    std::vector<std::string> listed = screenRows(readText(listing));
    EXPECT_NE(std::find(listed.begin(), listed.end(), "CAT"), listed.end()) << readText(listing);
    EXPECT_EQ(run.status, 255);
    const std::string message = "cannot open CAT.GIF: Permission denied";
    EXPECT_EQ(run.errors, "tesseragrapher: " + message + "\n");
    std::vector<std::string> rows = screenRows(run.endScreen);
    ASSERT_EQ(rows.size(), 25u);
    // Comparing every row shows that nothing of the listing is left around the message on row 2.
    for (size_t r = 0; r < rows.size(); ++r)
        EXPECT_EQ(rows[r], r == 1 ? "The program has stopped: " + message : "") << "row " << r + 1;
}

TEST(Break, CtrlCInTheEntryFieldEndsAtOnce) {
    TempDir dir;
    // No Enter follows and the script ends here, so status 0 means the break itself ended the
    // program; waiting for another key would give 255.
    HeadlessRun run = runHeadless(dir, "key Enter\ntext CA\nkey Ctrl+C\n");
    EXPECT_EQ(run.status, 0);
    std::string row19 = screenRow(run.endScreen, 19);
    // The break mark follows the two typed letters directly, and the hint at column 51 stays
    // untouched.
    EXPECT_EQ(row19.substr(23, 12), "? CA*Break* ");
    EXPECT_EQ(row19.substr(51), "('?' or wildcards for list)");
}

} // namespace
