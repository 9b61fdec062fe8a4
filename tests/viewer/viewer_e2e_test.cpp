// The viewer driven end to end: the headless program loads a picture made by the test through
// the real loader and decoder, and the dumps of its screen are compared with what the
// overview and the preview must show.
#include "tests/support/support.h"
#include "tests/viewer/guard_cases.h"
#include "tests/viewer/pattern.h"
#include "tests/viewer/pattern_gif.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// A script: the title screen, the picture's name at the prompt, then what the test adds.
class Journey {
  public:
    explicit Journey(const TempDir& dir) : dir(dir) {
        EXPECT_TRUE(writePatternGif(dir.work / "PAT.GIF"));
        add("key Enter");
        add("text PAT");
        add("key Enter");
    }
    Journey& add(const std::string& line) {
        script += line + "\n";
        return *this;
    }
    Journey& keys(const std::string& name, int count = 1) {
        for (int i = 0; i < count; ++i)
            add("key " + name);
        return *this;
    }
    // The screen as it stands when the next poll comes; returns the dump's number.
    int dump() {
        add("dump " + dumpPath(dumps).string());
        return dumps++;
    }
    // Leaves from the overview back to the prompt, and ends the program there.
    HeadlessRun endFromOverview(const std::vector<std::string>& options = {}) {
        add("key Esc");
        add("key Enter");
        HeadlessRun run = runHeadless(dir, script, options);
        EXPECT_EQ(run.status, 0) << run.errors;
        return run;
    }
    ScreenDump read(int n) const { return readScreenDump(dumpPath(n)); }
    Frame frame(int n) const { return read(n).frame; }

  private:
    fs::path dumpPath(int n) const { return dir.out / ("dump" + std::to_string(n) + ".bin"); }
    const TempDir& dir;
    std::string script;
    int dumps = 0;
};

const std::vector<std::string> noMouse = {"--no-mouse"};

Frame boxAt(int cx, int cy) {
    return pictureWithBox(cx, cy, 255, 0); // the picture's brightest and darkest colours
}

// Opens the preview with the left button at the pointer (x, y), then lets the button go and
// leaves the pointer out of the edge bands.
void openWithMouseAt(Journey& j, int x, int y) {
    j.add("mouse " + std::to_string(x) + " " + std::to_string(y) + " left");
    j.add("idle 1");
    j.add("mouse 320 100");
}

TEST(ViewerEndToEnd, TheFirstPointerBoxIsCentredOnTheScreen) {
    TempDir dir;
    Journey j(dir);
    int first = j.dump();
    j.endFromOverview(noMouse);
    ScreenDump d = j.read(first);
    ASSERT_EQ(d.mode, colourScreenMode) << "the picture did not reach the overview";
    EXPECT_TRUE(sameFrame(d.frame, boxAt(160, 100)));
    // The rings' corners: (155, 95)-(165, 105), (156, 96)-(164, 104), (157, 97)-(163, 103).
    const std::array<std::array<int, 3>, 6> corners = {{{155, 95, 255},
                                                        {165, 105, 255},
                                                        {156, 96, 0},
                                                        {164, 104, 0},
                                                        {157, 97, 255},
                                                        {163, 103, 255}}};
    for (const auto& c : corners)
        EXPECT_EQ(d.frame[c[1] * 320 + c[0]], c[2]) << c[0] << ", " << c[1];
}

TEST(ViewerEndToEnd, ArrowsAtTheFourLimitsAreRefusedWithNothingRedrawn) {
    struct Leg {
        const char* key;
        int presses; // to reach the limit
        int cx, cy;  // the box's centre pixel there
    };
    const Leg legs[] = {
        {"Right", 154, 314, 100}, {"Left", 309, 5, 100}, {"Up", 95, 5, 5}, {"Down", 189, 5, 194}};
    TempDir dir;
    Journey j(dir);
    std::vector<std::pair<int, int>> pairs;
    for (const Leg& leg : legs) {
        j.keys(leg.key, leg.presses);
        int atLimit = j.dump();
        j.keys(leg.key);
        pairs.push_back({atLimit, j.dump()});
    }
    j.endFromOverview(noMouse);
    for (size_t i = 0; i < pairs.size(); ++i) {
        SCOPED_TRACE(legs[i].key);
        Frame atLimit = j.frame(pairs[i].first);
        EXPECT_TRUE(sameFrame(atLimit, boxAt(legs[i].cx, legs[i].cy)));
        EXPECT_TRUE(sameFrame(j.frame(pairs[i].second), atLimit));
    }
}

TEST(ViewerEndToEnd, F5ChangesOnlyTheColourRegisters) {
    TempDir dir;
    Journey j(dir);
    int picture = j.dump();
    j.keys("F5");
    int matched = j.dump();
    j.keys("F5");
    int again = j.dump();
    j.keys("F5").keys("F1"); // the preview opens in the picture's colours
    int preview = j.dump();
    j.keys("F5");
    int previewMatched = j.dump();
    j.keys("Esc"); // and the overview comes back in them
    int back = j.dump();
    j.endFromOverview(noMouse);

    ScreenDump p = j.read(picture), m = j.read(matched);
    EXPECT_TRUE(sameFrame(m.frame, p.frame));
    EXPECT_NE(m.registers, p.registers);
    ScreenDump a = j.read(again);
    EXPECT_TRUE(sameFrame(a.frame, p.frame));
    EXPECT_EQ(a.registers, p.registers);

    ScreenDump v = j.read(preview), vm = j.read(previewMatched);
    EXPECT_TRUE(sameFrame(v.frame, expectedPreview(0, 1, 160, 100)));
    EXPECT_EQ(v.registers, p.registers);
    EXPECT_TRUE(sameFrame(vm.frame, v.frame));
    EXPECT_EQ(vm.registers, m.registers);

    ScreenDump b = j.read(back);
    EXPECT_TRUE(sameFrame(b.frame, p.frame));
    EXPECT_EQ(b.registers, p.registers);
}

TEST(ViewerEndToEnd, EachZoomAndLayoutIsClampedAtThePicturesCorners) {
    struct Corner {
        int x, y;    // the mouse, held by the driver to 1..638 and 1..198
        bool low[2]; // whether the window is clamped at the left / top (else right / bottom)
    };
    const Corner corners[] = {{0, 0, {true, true}},
                              {639, 0, {false, true}},
                              {0, 199, {true, false}},
                              {639, 199, {false, false}}};
    TempDir dir;
    Journey j(dir);
    struct Shown {
        int dump, zoom, rowStep, centreX, centreY;
    };
    std::vector<Shown> shown;
    for (int rowStep : {1, 2}) {
        for (const Corner& c : corners) {
            openWithMouseAt(j, c.x, c.y);
            if (rowStep == 2)
                j.keys("F2");
            for (int zoom = 0; zoom <= 3; ++zoom) {
                int centreX = c.low[0] ? 40 * zoom + 39 : 279 - 40 * zoom;
                int centreY = c.low[1] ? 25 * zoom + 24 : 174 - 25 * zoom;
                shown.push_back({j.dump(), zoom, rowStep, centreX, centreY});
                j.keys(zoom < 3 ? "F1" : "Esc");
            }
        }
    }
    j.endFromOverview();
    for (const Shown& s : shown) {
        SCOPED_TRACE(::testing::Message() << "zoom " << s.zoom << " rowStep " << s.rowStep
                                          << " centre (" << s.centreX << ", " << s.centreY << ")");
        EXPECT_TRUE(
            sameFrame(j.frame(s.dump), expectedPreview(s.zoom, s.rowStep, s.centreX, s.centreY)));
    }
}

// Each case opens the preview with the pointer at the case's centre (twice its x on the
// 640-wide mouse grid), sets the layout and the zoom, and presses its key.
TEST(ViewerEndToEnd, EachGuardAtItsEdge) {
    TempDir dir;
    Journey j(dir);
    std::vector<std::vector<int>> dumps;
    for (const GuardCase& c : guardCases) {
        openWithMouseAt(j, 2 * c.centreX, c.centreY);
        if (c.rowStep == 2)
            j.keys("F2");
        j.keys("F1", c.zoom);
        std::vector<int> taken = {j.dump()};
        for (size_t press = 0; press < c.after.size(); ++press) {
            j.keys(c.keyName());
            taken.push_back(j.dump());
        }
        dumps.push_back(taken);
        j.keys("Esc");
    }
    j.endFromOverview();
    auto dumpOf = [&](const char* name, size_t presses) {
        return j.frame(dumps[size_t(&guardCase(name) - guardCases.data())][presses]);
    };
    for (size_t i = 0; i < guardCases.size(); ++i) {
        const GuardCase& c = guardCases[i];
        SCOPED_TRACE(c.name);
        for (size_t k = 0; k <= c.after.size(); ++k) {
            SCOPED_TRACE(k);
            std::array<int, 2> centre = c.centreAfter(k);
            Frame expected = expectedPreview(c.zoom, c.rowStep, centre[0], centre[1]);
            EXPECT_TRUE(sameFrame(j.frame(dumps[i][k]), expected));
        }
    }
    // After the Right move at zoom 1 the window ends at 320 and column 79 shows column 319;
    // after the Down move in the 80 x 25 layout row 48 shows row 199.
    Frame right = dumpOf("zoom 1 Right at right 318", 1);
    EXPECT_EQ(right[50 * 320 + 318], patternIndex(319, 100 - 49 + 2 * 12));
    Frame down = dumpOf("80x25 zoom 0 Down at bottom 198", 1);
    EXPECT_EQ(down[199 * 320 + 0], patternIndex(160 - 39, 199));
}

TEST(ViewerEndToEnd, AScrolledScreenEqualsAFullRedrawAtTheNewCentre) {
    TempDir dir;
    Journey j(dir);
    j.keys("F1").keys("F1"); // the preview at (160, 100), zoom 1
    struct Move {
        int rowStep;
        const char* key;
        int centreX, centreY; // after the move
        int scrolled = 0, redrawn = 0;
    };
    std::vector<Move> moves = {{1, "Up", 160, 98},     {1, "Down", 160, 100}, {1, "Left", 158, 100},
                               {1, "Right", 160, 100}, {2, "Up", 160, 96},    {2, "Down", 160, 100},
                               {2, "Left", 158, 100},  {2, "Right", 160, 100}};
    int16_t layout = 1;
    for (Move& m : moves) {
        if (m.rowStep != layout) {
            j.keys("F2");
            layout = int16_t(m.rowStep);
        }
        j.keys(m.key);
        m.scrolled = j.dump();
        j.keys("F2", 2); // two full redraws bring the same layout back
        m.redrawn = j.dump();
    }
    j.keys("Esc");
    j.endFromOverview(noMouse);
    for (const Move& m : moves) {
        SCOPED_TRACE(::testing::Message() << m.key << " rowStep " << m.rowStep);
        Frame scrolled = j.frame(m.scrolled);
        EXPECT_TRUE(sameFrame(scrolled, j.frame(m.redrawn)));
        EXPECT_TRUE(sameFrame(scrolled, expectedPreview(1, m.rowStep, m.centreX, m.centreY)));
    }
}

TEST(ViewerEndToEnd, MouseBandsReplaceTheKeyAndButtonsActOnEveryPass) {
    TempDir dir;
    Journey j(dir);
    openWithMouseAt(j, 320, 100);
    int opened = j.dump();
    j.add("mouse 320 5").keys("Esc"); // the top band: Esc becomes Up
    int upBand = j.dump();
    j.add("mouse 5 5").keys("Esc"); // a corner: the left band wins
    int corner = j.dump();
    j.add("mouse 635 195").keys("Esc"); // and the right band
    int otherCorner = j.dump();
    j.add("mouse 320 195").add("idle 3"); // resting in the bottom band: three passes
    int rested = j.dump();
    j.add("mouse 320 100 left").add("idle 3"); // the left button held for three passes
    int zoomed = j.dump();
    j.add("mouse 320 100 right").add("idle 1");
    int toggled = j.dump();
    j.add("mouse 320 100").keys("Esc");
    j.endFromOverview();

    struct Expect {
        int dump, zoom, rowStep, centreX, centreY;
    };
    const Expect expected[] = {
        {opened, 0, 1, 160, 100},     {upBand, 0, 1, 160, 99},  {corner, 0, 1, 159, 99},
        {otherCorner, 0, 1, 160, 99}, {rested, 0, 1, 160, 102}, {zoomed, 3, 1, 159, 99},
        {toggled, 3, 2, 159, 99},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.dump);
        EXPECT_TRUE(
            sameFrame(j.frame(e.dump), expectedPreview(e.zoom, e.rowStep, e.centreX, e.centreY)));
    }
}

TEST(ViewerEndToEnd, TheWayBackPutsThePointerAtTheWindowsCentre) {
    {
        TempDir dir;
        Journey j(dir);
        j.keys("Right", 154).keys("Down", 94).keys("F1"); // box at (314, 194): clamped
        int preview = j.dump();
        j.keys("Esc");
        int overview = j.dump();
        j.endFromOverview(noMouse);
        EXPECT_TRUE(sameFrame(j.frame(preview), expectedPreview(0, 1, 279, 174)));
        EXPECT_TRUE(sameFrame(j.frame(overview), boxAt(279, 174)));
    }
    {
        // With a mouse the driver's pointer goes to (558, 174); F1 there opens the same window.
        TempDir dir;
        Journey j(dir);
        openWithMouseAt(j, 639, 199);
        j.keys("Esc");
        int overview = j.dump();
        j.keys("F1");
        int reopened = j.dump();
        j.keys("Esc");
        j.endFromOverview();
        EXPECT_TRUE(sameFrame(j.frame(overview), patternFrame())) << "no box with a mouse";
        EXPECT_TRUE(sameFrame(j.frame(reopened), expectedPreview(0, 1, 279, 174)));
    }
}

TEST(ViewerEndToEnd, F4HandsOverToTheSaveAndThePreviewGoesOn) {
    TempDir dir;
    Journey j(dir);
    j.keys("F1").keys("F1", 2).keys("F2"); // zoom 2 in the 80 x 25 layout
    j.keys("F4");                          // saved, then shown at zoom 0 in the 80 x 50 layout
    int saved = j.dump();
    j.keys("Right"); // and the loop goes on
    int moved = j.dump();
    j.keys("Esc");
    j.endFromOverview(noMouse);
    EXPECT_TRUE(fs::exists(dir.work / "PAT.ANS"));
    EXPECT_TRUE(sameFrame(j.frame(saved), expectedPreview(0, 1, 160, 100)));
    EXPECT_TRUE(sameFrame(j.frame(moved), expectedPreview(0, 1, 161, 100)));
}

TEST(ViewerEndToEnd, WithoutAWorkingDriverNoInterruptFollowsTheProbe) {
    struct Case {
        const char* option;
        int interrupts, vectorReads;
    };
    const Case cases[] = {{"--no-mouse", 0, 4}, {"--mouse-iret", 0, 5}, {"--mouse-dead", 1, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        TempDir dir;
        Journey j(dir);
        j.add("mouse 100 30 left"); // a mouse the program cannot see
        j.keys("Right").keys("F1");
        for (const char* key : {"Up", "Down", "Left", "Right", "F1", "F2", "F5"})
            j.keys(key);
        j.keys("Esc");
        int overview = j.dump();
        HeadlessRun run = j.endFromOverview({c.option});
        EXPECT_TRUE(sameFrame(j.frame(overview), boxAt(161, 100)));
        EXPECT_NE(run.report.find("mouse-interrupts " + std::to_string(c.interrupts) + "\n"),
                  std::string::npos)
            << run.report;
        EXPECT_NE(run.report.find("vector-reads " + std::to_string(c.vectorReads) + "\n"),
                  std::string::npos)
            << run.report;
    }
}

} // namespace
