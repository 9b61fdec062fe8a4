// The file prompt and its listing, driven through the headless host in a temporary directory.
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Runs the answers (script lines) at the prompt and returns the screen after the last one.
std::string promptScreen(TempDir& dir, const std::string& answers) {
    // The screen text goes to the out directory, so it can't turn up in a listing of the work
    // directory.
    fs::path shot = dir.out / "prompt.txt";
    // The answers must end with a newline, because the screen command is joined straight onto
    // them. The last Enter comes after the screen is taken and lets the run finish.
    HeadlessRun run =
        runHeadless(dir, "key Enter\n" + answers + "screen " + shot.string() + "\nkey Enter\n");
    EXPECT_EQ(run.status, 0) << run.errors;
    return readText(shot);
}

// Two digits keep the names in number order when sorted, for up to 100 files. The content is no
// GIF, which is enough for tests that only list names.
void makeFiles(const fs::path& where, int count, const char* prefix = "P") {
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%02d.GIF", prefix, i);
        writeFile(where / name, "not a picture");
    }
}

// The 40 listing slots as the screen shows them, 8 columns each.
std::vector<std::string> slots(const std::string& screen) {
    std::vector<std::string> result;
    for (int k = 0; k < 40; ++k) {
        // The slots fill rows 21 to 25 from left to right, eight to a row and 10 columns apart.
        // Slot 9 is at row 22, column 11.
        int row = 21 + k / 8, column = 1 + 10 * (k % 8);
        // A row takes 81 characters in the text, 80 columns and a newline, so slot 9 starts at 21
        // * 81 + 10 = 1711.
        result.push_back(screen.substr(size_t(row - 1) * 81 + size_t(column - 1), 8));
    }
    return result;
}

TEST(Listing, ShowsUpToFortyNamesAndBlanksTheRest) {
    struct Case {
        int files;
        int shown;
    };
    for (Case c : {Case{0, 0}, Case{39, 39}, Case{40, 40}, Case{41, 40}}) {
        TempDir dir;
        makeFiles(dir.work, c.files);
        // OTHER sorts before P00, so it would take slot 0 if files without the GIF extension were
        // listed.
        writeFile(dir.work / "OTHER.TXT", "x");
        std::vector<std::string> s = slots(promptScreen(dir, "text ?\nkey Enter\n"));
        for (int k = 0; k < 40; ++k) {
            char expected[16];
            // Three characters and five spaces fill the 8 columns of a slot.
            std::snprintf(expected, sizeof expected, "P%02d     ", k);
            EXPECT_EQ(s[k], k < c.shown ? std::string(expected) : std::string(8, ' '))
                << c.files << " files, slot " << k;
        }
    }
}

// Both listings are made in one run. The first fills 33 slots, A00 to A29 and then B00 to B02; the
// second needs only three, so slots 3 to 32 must be cleared.
TEST(Listing, ALaterShorterListingBlanksTheSlotsOfTheLongerOne) {
    TempDir dir;
    makeFiles(dir.work, 30, "A");
    makeFiles(dir.work, 3, "B");
    std::string screen = promptScreen(dir, "text *\nkey Enter\ntext B*\nkey Enter\n");
    std::vector<std::string> s = slots(screen);
    EXPECT_EQ(s[0], "B00     ");
    EXPECT_EQ(s[2], "B02     ");
    for (int k = 3; k < 40; ++k)
        EXPECT_EQ(s[k], std::string(8, ' ')) << k;
    // The field is blanked and the next question waits there.
    EXPECT_EQ(screenRow(screen, 19),
              "Enter Filename (.GIF): ?                           ('?' or wildcards for list)");
}

TEST(Listing, PatternsDirectoriesAndQuestionMarks) {
    TempDir dir;
    // The mixed case shows that sorting ignores it: in byte order avocado would come after all the
    // capitals. LONGNAME99 is longer than a slot and is cut to 8 characters.
    for (const char* name :
         {"APPLE.GIF", "avocado.gif", "BANANA.GIF", "CAT.GIF", "COT.GIF", "LONGNAME99.GIF"}) {
        writeFile(dir.work / name, "x");
    }
    // The directory must not appear among the names that "?" lists.
    fs::create_directory(dir.work / "Pics");
    writeFile(dir.work / "Pics" / "SUN.GIF", "x");
    struct Case {
        const char* answer;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"?", {"APPLE   ", "avocado ", "BANANA  ", "CAT     ", "COT     ", "LONGNAME"}},
        {"a*", {"APPLE   ", "avocado "}},
        {"PICS\\*", {"SUN     "}},
        {"pics/*", {"SUN     "}},
        {"C?T", {"CAT     ", "COT     "}}, // a '?' lists what matches, as '*' does
        {"Z*", {}},
    };
    // The cases can share one directory because a listing changes nothing in it; each still starts
    // the program afresh.
    for (const Case& c : cases) {
        std::vector<std::string> s =
            slots(promptScreen(dir, std::string("text ") + c.answer + "\nkey Enter\n"));
        for (size_t k = 0; k < 40; ++k) {
            EXPECT_EQ(s[k], k < c.names.size() ? c.names[k] : std::string(8, ' '))
                << c.answer << " slot " << k;
        }
    }
}

TEST(Prompt, FileNotFoundForAMissingFileAndForATypedExtension) {
    // CAT.GIF exists, yet typing its extension fails. The quotes make A,B one name, so it is
    // looked up instead of being asked for again.
    for (const char* answer : {"DOG", "CAT.GIF", "\"A,B\"", "D:CAT", "NODIR\\CAT", "*.*"}) {
        TempDir dir;
        writeFile(dir.work / "CAT.GIF", "x");
        std::string screen = promptScreen(dir, std::string("text ") + answer + "\nkey Enter\n");
        std::string row19 = screenRow(screen, 19);
        // The question mark is at column 24 and the message ends at column 48: 1 + 10 + 14 = 25
        // characters. The hint starts at column 52.
        EXPECT_EQ(row19.substr(23, 25), "?          File not found") << answer;
        EXPECT_EQ(row19.substr(51), "('?' or wildcards for list)") << answer;
    }
}

TEST(Prompt, ACommaOutsideQuotesIsRedoneFromStart) {
    TempDir dir;
    std::string screen = promptScreen(dir, "text CAT,DOG\nkey Enter\n");
    std::string row19 = screenRow(screen, 19);
    EXPECT_EQ(row19.substr(23, 9), "? CAT,DOG");
    // The rest of the field, up to the hint at column 52, stays blank: no "File not found" is
    // written.
    EXPECT_EQ(row19.substr(32, 19), std::string(19, ' '));
    EXPECT_EQ(screenRow(screen, 20), "Redo from start");
    // The question is asked again below the message, not on row 19.
    EXPECT_EQ(screenRow(screen, 21), "?");
}

TEST(Prompt, EditingKeysChangeWhatIsTaken) {
    TempDir dir;
    writeFile(dir.work / "CAT.GIF", "x");
    // Backspace deletes to the left and Escape clears the entry: "DOGX" <- "DOG" <- "" <- "CAX" <-
    // "CA" + "T".
    std::string screen =
        promptScreen(dir, "text DOGX\nkey Backspace\nkey Esc\ntext CAX\nkey Backspace\n"
                          "text T*\nkey Enter\n");
    // The star makes the answer a listing, so the slot shows which text was really taken: CAT*
    // finds the file, while any leftover letter would find nothing.
    EXPECT_EQ(slots(screen)[0], "CAT     ");
}

TEST(Prompt, AQuotedNameKeepsItsSpaces) {
    TempDir dir;
    writeFile(dir.work / "MY CAT.GIF", "x");
    std::string screen = promptScreen(dir, "text \"MY C*\"\nkey Enter\n");
    EXPECT_EQ(slots(screen)[0], "MY CAT  ");
}

// The entry starts at column 26, so 40 letters reach column 65. The message then overwrites those
// up to column 48, which leaves 17, and the hint has lost its first 14 characters.
TEST(Prompt, LongTypingStaysOnTheRowUntilOverwritten) {
    TempDir dir;
    std::string screen = promptScreen(dir, "text " + std::string(40, 'Q') + "\nkey Enter\n");
    std::string row19 = screenRow(screen, 19);
    EXPECT_EQ(row19.substr(23, 25), "?          File not found");
    EXPECT_EQ(row19.substr(48, 17), std::string(17, 'Q')); // beyond column 48, over the hint
    EXPECT_EQ(row19.substr(65), "rds for list)");
}

} // namespace
