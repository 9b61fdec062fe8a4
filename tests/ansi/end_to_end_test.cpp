// Saves made through the whole program in the headless host, on a picture the test makes, and
// every saved file read back by a terminal emulator (pyte) and a renderer (ansilove).
#include "colour/candidates.h"
#include "colour/matching.h"
#include "state/state.h"
#include "tests/ansi/ansi_fixture.h"

#include "tests/support/gif_maker.h"
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <sstream>
#include <sys/resource.h>

namespace {

// The picture's colours: the 16 full-block colours, then shade-cell colours from all over the
// candidate table, so that every kind of cell turns up.
std::vector<Colour> pictureColours() {
    createTables();
    loadBasePalette();
    buildCandidates();
    std::vector<Colour> colours(BasePalette.begin(), BasePalette.end());
    std::vector<Colour> shades;
    std::set<Colour> seen(colours.begin(), colours.end());
    for (int16_t k = 0; k < candidateCount; ++k) {
        if (seen.insert(CandidateTable[k].rgb).second)
            shades.push_back(CandidateTable[k].rgb);
    }
    for (size_t i = 0; colours.size() < 256; ++i)
        colours.push_back(shades[i * shades.size() / 240]);
    return colours;
}

// Runs of four equal pixels across, so that neighbouring cells at zoom 0 often need no colour
// change, and at larger zooms nearly every cell needs one.
uint8_t picturePixel(int x, int y) {
    return uint8_t((x / 4) * 17 + (y / 3) * 41 + ((x / 16) ^ (y / 8)) * 5);
}

// A 320 x 200 picture with a global table of 256 colours and no extension blocks.
void writePicture(const fs::path& path) {
    std::vector<Colour> colours = pictureColours();
    writeFile(path, makeGif(screenPicture({colours.begin(), colours.end()}, picturePixel)));
}

struct View {
    int zoom, rowStep, centreX, centreY;
};

// The picture colour that cell (col, row) samples: the top-left pixel of its group.
uint8_t sampled(const View& v, int col, int row) {
    int left = v.centreX - 40 * v.zoom - 39, top = v.centreY - 25 * v.zoom - 24;
    return picturePixel(left + (v.zoom + 1) * col, top + (v.zoom + 1) * row);
}

// The preview as zoom 0 in the 80 x 50 layout shows it around the centre.
Frame zoomZeroPreview(int centreX, int centreY) {
    Frame f(64000);
    View v{0, 1, centreX, centreY};
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x)
            f[y * 320 + x] = sampled(v, x / 4, y / 4);
    }
    return f;
}

// The lines of a script: the title, the picture's name, the preview, and at the end the way
// out through the overview and an empty name.
class Script {
  public:
    explicit Script(const fs::path& out) : out(out) {
        add("key Enter");
        add("text CAT");
        add("key Enter");
        add("key F1");
    }
    void keys(const std::string& key, int times = 1) {
        for (int i = 0; i < times; ++i)
            add("key " + key);
    }
    // F4, with the screen dumped just before it and at the next poll after it.
    void save(const std::string& tag) {
        add("dump " + (out / (tag + ".before")).string());
        add("key F4");
        add("dump " + (out / (tag + ".after")).string());
    }
    std::string text() const { return lines.str() + "key Esc\nkey Esc\nkey Enter\n"; }
    void add(const std::string& line) { lines << line << "\n"; }

  private:
    fs::path out;
    std::ostringstream lines;
};

class EndToEnd : public ::testing::Test {
  protected:
    void SetUp() override { writePicture(dir.work / "CAT.GIF"); }

    void run(const Script& script, const std::vector<std::string>& options = {}) {
        HeadlessRun r = runHeadless(dir, script.text(), options);
        ASSERT_EQ(r.status, 0) << r.errors << r.endScreen;
    }

    // The matched candidates, worked out here from the colour registers the preview showed.
    void matchColours(const ScreenDump& d) {
        createTables();
        loadBasePalette();
        for (size_t i = 0; i < GifPalette.size(); ++i)
            GifPalette[i] = {d.registers[i][0], d.registers[i][1], d.registers[i][2]};
        paletteLastIndex = 255;
        buildCandidates();
        matchPalette();
    }

    // A saved file against the view it was saved from: the screen before the save showed that
    // view; pyte and ansilove read the file as those cells; the preview after the save is at
    // zoom 0 in the 80 x 50 layout.
    void expectSaved(const std::string& name, const std::string& tag, View v, int afterX,
                     int afterY) {
        SCOPED_TRACE(name + " (" + tag + ")");
        ScreenDump before = readColourDump(dir.out / (tag + ".before"));
        ASSERT_FALSE(before.frame.empty());
        matchColours(before);
        int rows = v.rowStep == 1 ? 50 : 25;
        std::ostringstream cells;
        for (int line = 0; line < rows; ++line) {
            int row = line * v.rowStep;
            for (int col = 0; col < 79; ++col) {
                uint8_t c = sampled(v, col, row);
                ASSERT_EQ(before.frame[4 * row * 320 + 4 * col], c)
                    << "the preview before the save shows cell " << col << "," << row;
                const ShadeCandidate& k = CandidateTable[ColourMatch[c]];
                cells << k.foreground << "," << k.background << "," << k.shade << " ";
                kindsSeen.insert(k.shade == 1 ? k.foreground : 14 + k.shade);
            }
            cells << "\n";
        }
        fs::path expected = dir.out / (name + ".cells");
        writeFile(expected, cells.str());
        ProgramResult check =
            runProgramIn(dir.out, {"/usr/bin/python3", TG_SOURCE_DIR "/tests/ansi/check_ansi.py",
                                   (dir.work / name).string(), expected.string(),
                                   std::to_string(rows), dir.out.string()});
        EXPECT_EQ(check.status, 0) << check.output << check.errors;

        ScreenDump after = readColourDump(dir.out / (tag + ".after"));
        EXPECT_EQ(after.frame, zoomZeroPreview(afterX, afterY))
            << "the preview after the save is at zoom 0 in the 80 x 50 layout";
    }

    std::set<std::string> namesIn(const fs::path& p) {
        std::set<std::string> names;
        for (const auto& [name, bytes] : directoryContents(p))
            names.insert(name);
        return names;
    }

    TempDir dir;
    // Full blocks by colour (0..15) and shade codes 2..4 (as 16..18) in the files checked.
    std::set<int> kindsSeen;
};

TEST_F(EndToEnd, EachZoomInBothLayouts) {
    Script s(dir.out);
    // The preview opens at the pointer, (160, 100), at zoom 0 in the 80 x 50 layout; each save
    // brings it back there, so the keys before each save count from that state.
    const std::vector<std::string> before[] = {
        {},     {"F1"},       {"F1", "F1"},       {"F1", "F1", "F1"},
        {"F2"}, {"F2", "F1"}, {"F2", "F1", "F1"}, {"F2", "F1", "F1", "F1"}};
    for (size_t i = 0; i < std::size(before); ++i) {
        for (const std::string& key : before[i])
            s.keys(key);
        s.save("save" + std::to_string(i));
    }
    run(s);
    EXPECT_EQ(namesIn(dir.work),
              (std::set<std::string>{"CAT.GIF", "CAT.ANS", "CAT.AN0", "CAT.AN1", "CAT.AN2",
                                     "CAT.AN3", "CAT.AN4", "CAT.AN5", "CAT.AN6"}));
    // Zoom 3 shows the whole picture, which moves the centre to (159, 99) for good.
    expectSaved("CAT.ANS", "save0", {0, 1, 160, 100}, 160, 100);
    expectSaved("CAT.AN0", "save1", {1, 1, 160, 100}, 160, 100);
    expectSaved("CAT.AN1", "save2", {2, 1, 160, 100}, 160, 100);
    expectSaved("CAT.AN2", "save3", {3, 1, 159, 99}, 159, 99);
    expectSaved("CAT.AN3", "save4", {0, 2, 159, 99}, 159, 99);
    expectSaved("CAT.AN4", "save5", {1, 2, 159, 99}, 159, 99);
    // Zoom 2 in the 80 x 25 layout, and afterwards zoom 0 in the 80 x 50 layout.
    expectSaved("CAT.AN5", "save6", {2, 2, 159, 99}, 159, 99);
    expectSaved("CAT.AN6", "save7", {3, 2, 159, 99}, 159, 99);
    EXPECT_EQ(kindsSeen.size(), 19u) << "every full block and every shade was read back";
}

TEST_F(EndToEnd, NamesInSequenceAfterScrolls) {
    writeFile(dir.work / "CAT.AN1", "an earlier save");
    writeFile(dir.work / "cat.an3", "another earlier save");
    Script s(dir.out);
    s.keys("Right", 3);
    s.keys("Down", 2);
    s.save("right-down"); // (163, 102)
    s.keys("Left");
    s.keys("F1");
    // Zoom 1: right as far as it goes leaves the window a pixel past the picture's edge.
    s.keys("Right", 45);
    s.save("right-edge"); // (240, 102)
    s.keys("F2");
    s.keys("Up", 60);
    s.save("top-edge"); // 80 x 25 at (240, 24)
    s.keys("Down");
    s.keys("F2");
    // 80 x 25 from an odd centre: the last Down takes the window a row past the bottom.
    s.keys("Down", 80);
    s.save("bottom-edge"); // 80 x 25 at (240, 175)
    run(s);
    expectSaved("CAT.ANS", "right-down", {0, 1, 163, 102}, 163, 102);
    expectSaved("CAT.AN0", "right-edge", {1, 1, 240, 102}, 240, 102);
    expectSaved("CAT.AN2", "top-edge", {0, 2, 240, 24}, 240, 24);
    expectSaved("CAT.AN4", "bottom-edge", {0, 2, 240, 175}, 240, 174);
    EXPECT_EQ(readText(dir.work / "CAT.AN1"), "an earlier save");
    EXPECT_EQ(readText(dir.work / "cat.an3"), "another earlier save");

    // A name freed meanwhile is used again before any higher one.
    fs::remove(dir.work / "CAT.AN0");
    for (const char* name : {"CAT.AN5", "CAT.AN6", "CAT.AN7", "CAT.AN8", "CAT.AN9"})
        writeFile(dir.work / name, name);
    Script again(dir.out);
    again.keys("F1", 3);
    again.save("again-zoom3");
    again.keys("F2");
    again.keys("F1");
    again.save("again-zoom1");
    run(again);
    expectSaved("CAT.AN0", "again-zoom3", {3, 1, 159, 99}, 159, 99);
    expectSaved("CAT.A10", "again-zoom1", {1, 2, 159, 99}, 159, 99);
    EXPECT_EQ(namesIn(dir.work).size(), 13u);
}

// A save that cannot be made, through the whole program: the notice names the cause, the key
// that closes it leaves the preview as it was, and the directory is as it was.
class FailedEndToEnd : public EndToEnd {
  protected:
    void expectRefused(const std::string& why) {
        auto filesBefore = directoryContents(dir.work);
        Script s(dir.out);
        s.keys("F1");
        s.keys("Right", 2);
        s.add("dump " + (dir.out / "before").string());
        s.add("key F4");
        s.add("dump " + (dir.out / "notice").string());
        s.add("key Enter");
        s.add("dump " + (dir.out / "after").string());
        run(s);
        ScreenDump before = readColourDump(dir.out / "before");
        ScreenDump notice = readColourDump(dir.out / "notice");
        ScreenDump after = readColourDump(dir.out / "after");
        ASSERT_FALSE(notice.frame.empty());
        // The boxes are drawn in the first brightest colour of the picture.
        int brightest = 0;
        for (int i = 1; i < 256; ++i) {
            auto sum = [&](int k) {
                return notice.registers[k][0] + notice.registers[k][1] + notice.registers[k][2];
            };
            if (sum(i) > sum(brightest))
                brightest = i;
        }
        std::string text;
        for (int row = 1; row <= 25; ++row)
            text += gridRow(notice.frame, row, brightest) + "\n";
        EXPECT_NE(text.find("NOT SAVED:"), std::string::npos) << text;
        EXPECT_NE(text.find(why), std::string::npos) << text;
        EXPECT_NE(text.find("PRESS A KEY"), std::string::npos) << text;
        EXPECT_EQ(after.frame, before.frame) << "the preview goes on as it was, at zoom 1";
        EXPECT_EQ(directoryContents(dir.work), filesBefore);
    }
};

TEST_F(FailedEndToEnd, AllNamesTaken) {
    writeFile(dir.work / "CAT.ANS", "0");
    for (int n = 0; n <= 99; ++n)
        writeFile(dir.work / ((n <= 9 ? "CAT.AN" : "CAT.A") + std::to_string(n)), "taken");
    expectRefused("are taken");
}

TEST_F(FailedEndToEnd, ReadOnlyDirectory) {
    writeFile(dir.work / "CAT.ANS", "an earlier save");
    TestMount mount;
    if (!mount.readOnly(dir.work))
        GTEST_SKIP() << mount.why;
    expectRefused("the disk is read-only");
}

// Under a limit on file sizes (ulimit -f 4) the save fails as a full disk does: the program
// is not ended by the limit's signal, it says so, and the file cut short is removed.
TEST_F(FailedEndToEnd, OverTheFileSizeLimit) {
    auto filesBefore = directoryContents(dir.work);
    Script s(dir.out);
    s.keys("F4");
    s.keys("Enter"); // closes the notice
    // The limit holds for the whole program, so the screen files it writes stay below it.
    ChildSetup limit = [] {
        rlimit bytes{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &bytes);
    };
    HeadlessRun r = runHeadless(dir, s.text(), {}, limit);
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(directoryContents(dir.work), filesBefore);
    EXPECT_EQ(screenRow(r.endScreen, 6), std::string(79, '*')) << "the closing screen";
}

TEST_F(FailedEndToEnd, FullDisk) {
    TestMount mount;
    if (!mount.tmpfs(dir.work, 256 * 1024))
        GTEST_SKIP() << mount.why;
    writePicture(dir.work / "CAT.GIF");
    fillDisk(dir.work);
    expectRefused("the disk is full");
}

} // namespace
