// Opening the preview, its loop of keys and mouse, the scroll guards and the one-cell scrolls.
#include "tests/viewer/guard_cases.h"
#include "tests/viewer/viewer_fixture.h"

#include "colour/display.h"
#include "viewer/mouse.h"
#include "viewer/navigation.h"
#include "viewer/overview.h"
#include "viewer/preview.h"

namespace {

const KeyPress escape = characterKey(keys::escape);
const KeyPress up = extendedKey(keys::up), down = extendedKey(keys::down);
const KeyPress left = extendedKey(keys::left), right = extendedKey(keys::right);

class PreviewNavigation : public Viewer {
  protected:
    // The preview as the loop finds it: drawn at this window.
    static void showWindow(int16_t zoom, int16_t rowStep, int16_t centreX, int16_t centreY) {
        // An ASSERT here ends only this helper, not the test that called it; the failure is still
        // recorded.
        setWindow(zoom, rowStep, centreX, centreY);
        redrawPreview();
        // A clamped window would start somewhere other than the test's numbers say, and the edges
        // and moves expected from them would be wrong.
        ASSERT_EQ(ViewState.centreX, centreX) << "the window must not need a clamp";
        ASSERT_EQ(ViewState.centreY, centreY) << "the window must not need a clamp";
    }
    // Runs the preview loop over the steps; it must leave by Esc for the overview.
    void runPreviewOver(std::vector<Step> steps) {
        for (Step& s : steps)
            add(std::move(s));
        // runPreview() returns the next stage without running it, so the screen and ViewState can
        // be checked as the preview left them.
        Stage next = runPreview();
        EXPECT_EQ(next.run, runOverview);
    }
    static Frame expectedNow() {
        // Built from the current ViewState, so it shows that the screen agrees with the state, not
        // that the state is right; tests of a move check the centre separately.
        return expectedPreview(ViewState.zoom, ViewState.rowStep, ViewState.centreX,
                               ViewState.centreY);
    }
    static Colour registerColour(int index) {
        const auto& c = machine().video.dac[index];
        return {c[0], c[1], c[2]};
    }
};

// What one scroll writes: the copy of the screen and the exposed strip of cells.
int64_t scrollPixels(bool vertical, int16_t rowStep) {
    // A cell is 4 x 4 pixels. A vertical scroll exposes rowStep rows of 80 cells: for rowStep 2
    // that is 320 * 192 copied and 2560 drawn. A horizontal one exposes a single column of 50
    // cells whatever the rowStep: 63200 copied and 800 drawn. Each sum comes to 64000.
    if (vertical)
        return 320 * (200 - 4 * rowStep) + 80 * 16 * rowStep;
    return 316 * 200 + 50 * 16;
}

TEST_F(PreviewNavigation, OpeningCentresOnThePointerRoundingHalvesToEven) {
    // The pointer's x runs over 640 positions and the picture's over 320, so x is halved: 201
    // gives 100.5 and goes to 100, 203 gives 101.5 and goes to 102. Its y is taken as it is.
    const int16_t pointerX[] = {5, 6, 7, 201, 202, 203};
    const int16_t centreX[] = {39, 39, 39, 100, 101, 102}; // the first three clamped at zoom 0
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(pointerX[i]);
        PointerPos = {pointerX[i], 90};
        // Zoom, layout and palette are set to values the preview must not open with, so each check
        // below fails if opening leaves one of them alone.
        ViewState.zoom = 3;
        ViewState.rowStep = 2;
        PaletteMode = 2;
        applyAnsiPalette();
        Stage next = openPreview();
        EXPECT_EQ(next.run, runPreview);
        EXPECT_EQ(ViewState.zoom, 0);
        EXPECT_EQ(ViewState.rowStep, 1);
        EXPECT_EQ(ViewState.centreX, centreX[i]);
        EXPECT_EQ(ViewState.centreY, 90);
        EXPECT_EQ(PaletteMode, 1);
        EXPECT_EQ(registerColour(200), patternColour(200)) << "the picture's colours are back";
        EXPECT_TRUE(sameFrame(frame(), expectedPreview(0, 1, centreX[i], 90)));
    }
}

TEST_F(PreviewNavigation, EachGuardAtItsEdge) {
    auto edgeOf = [](Edge e) {
        const PreviewWindow& v = ViewState;
        return e == Edge::top      ? v.top
               : e == Edge::bottom ? v.bottom
               : e == Edge::left   ? v.left
                                   : v.right;
    };
    auto keyOf = [](Edge e) {
        return e == Edge::top ? up : e == Edge::bottom ? down : e == Edge::left ? left : right;
    };
    for (const GuardCase& c : guardCases) {
        SCOPED_TRACE(c.name);
        // Without a driver no pointer position can replace the arrow key with that of an edge
        // band.
        prepare(MouseSetup::noVector);
        showWindow(c.zoom, c.rowStep, c.centreX, c.centreY);
        ASSERT_EQ(edgeOf(c.edge), c.before);
        for (size_t k = 0; k < c.after.size(); ++k) {
            int16_t expected = c.after[k];
            // Taken before each press, since the window stays in ViewState from one run of the
            // loop to the next and the presses of a case add up.
            int16_t was = edgeOf(c.edge);
            Frame shown = frame();
            int64_t pixels = pc().video.pixelsWritten;
            // Esc ends the loop after one arrow key. It must draw nothing itself, or the pixel
            // counts below would be off.
            runPreviewOver({press(keyOf(c.edge)), press(escape)});
            EXPECT_EQ(edgeOf(c.edge), expected);
            // The centre the end-to-end tests expect moves with the edge.
            EXPECT_EQ(ViewState.centreX, c.centreAfter(k + 1)[0]);
            EXPECT_EQ(ViewState.centreY, c.centreAfter(k + 1)[1]);
            // For a case at top 1 with {0, 0} the first press scrolls and the second, finding the
            // edge at 0 already, is refused.
            if (expected == was) {
                EXPECT_EQ(pc().video.pixelsWritten, pixels) << "a refused move draws nothing";
                EXPECT_TRUE(sameFrame(frame(), shown));
            } else {
                bool vertical = c.edge == Edge::top || c.edge == Edge::bottom;
                EXPECT_EQ(pc().video.pixelsWritten - pixels, scrollPixels(vertical, c.rowStep));
                EXPECT_TRUE(sameFrame(frame(), expectedNow()));
            }
        }
        // Whatever the guards let through, every sampled pixel is inside the picture.
        int16_t lastRow = c.rowStep == 1 ? 49 : 48;
        int16_t step = int16_t(ViewState.zoom + 1);
        EXPECT_LE(ViewState.left + 79 * step, 319);
        // The edge may lie past the picture while the samples don't. With rowStep 2 at zoom 0 a
        // bottom of 200 goes with top 151, and the last row sampled is 151 + 48 = 199.
        EXPECT_LE(ViewState.top + lastRow * step, 199);
        EXPECT_GE(ViewState.left, 0);
        EXPECT_GE(ViewState.top, 0);
    }
}

TEST_F(PreviewNavigation, AScrolledScreenEqualsAFullRedrawCellForCell) {
    const ScrollDirection directions[] = {ScrollDirection::up, ScrollDirection::down,
                                          ScrollDirection::left, ScrollDirection::right};
    const char* names[] = {"Up", "Down", "Left", "Right"};
    for (int16_t rowStep : {1, 2}) {
        // Zoom 3 is left out: 80 cells at 4 pixels each already span the picture's 320, and the
        // guard table has every arrow refused there.
        for (int16_t zoom = 0; zoom <= 2; ++zoom) {
            for (int d = 0; d < 4; ++d) {
                SCOPED_TRACE(::testing::Message()
                             << names[d] << " rowStep " << rowStep << " zoom " << zoom);
                // The middle of the picture leaves room for the longest move, 6 lines at zoom 2
                // with rowStep 2, in each direction.
                showWindow(zoom, rowStep, 160, 100);
                int64_t pixels = pc().video.pixelsWritten;
                scrollPreview(directions[d]);
                // Up and Down come first in `directions`; the signs of dx and dy below rely on the
                // same order.
                bool vertical = d < 2;
                EXPECT_EQ(pc().video.pixelsWritten - pixels, scrollPixels(vertical, rowStep))
                    << "only the exposed strip is drawn";
                // A vertical scroll moves by rowStep rows, a horizontal one by one column: at zoom
                // 2 with rowStep 2 that is 6 lines, but 3 pixels sideways.
                int16_t step = int16_t((zoom + 1) * (vertical ? rowStep : 1));
                int16_t dx = d == 2 ? -step : d == 3 ? step : 0;
                int16_t dy = d == 0 ? -step : d == 1 ? step : 0;
                EXPECT_EQ(ViewState.centreX, 160 + dx);
                EXPECT_EQ(ViewState.centreY, 100 + dy);
                // Kept before drawCells() paints over the screen. The first comparison sets the
                // scroll against the program's own full drawing, the second against the picture
                // the tests work out themselves.
                Frame scrolled = frame();
                drawCells(0, 79, 0, 49);
                EXPECT_TRUE(sameFrame(scrolled, frame()));
                EXPECT_TRUE(sameFrame(scrolled, expectedNow()));
            }
        }
    }
}

TEST_F(PreviewNavigation, EmptyPollsAndKeysWithoutAMeaningDrawNothing) {
    showWindow(1, 1, 150, 90);
    Frame shown = frame();
    int64_t pixels = pc().video.pixelsWritten;
    // None of these may end the loop either: were one to do so, the steps after it would not be
    // reached.
    runPreviewOver({idle(), press(characterKey('a')), press(extendedKey(keys::f3)),
                    press(extendedKey(keys::home)), press(characterKey(keys::enter)),
                    press(extendedKey(keys::f10)), idle(), press(escape)});
    EXPECT_EQ(pc().video.pixelsWritten, pixels);
    EXPECT_TRUE(sameFrame(frame(), shown));
}

TEST_F(PreviewNavigation, FunctionKeysZoomAndChangeTheLayout) {
    showWindow(0, 1, 100, 60);
    std::vector<Step> steps;
    const int16_t zooms[] = {1, 2, 3, 0};
    for (int16_t z : zooms) {
        steps.push_back(press(extendedKey(keys::f1)));
        // `z` is captured by value because the check runs only when the loop plays the steps,
        // after this `for` has ended.
        steps.push_back(look([z] { EXPECT_EQ(ViewState.zoom, z); }));
    }
    steps.push_back(press(extendedKey(keys::f2)));
    steps.push_back(look([this] {
        EXPECT_EQ(ViewState.rowStep, 2);
        EXPECT_TRUE(sameFrame(frame(), expectedNow()));
    }));
    steps.push_back(press(escape));
    runPreviewOver(std::move(steps));
    // Zoom 3 pushed the centre from 100 to 159, and coming round to zoom 0 doesn't bring the old
    // one back.
    EXPECT_EQ(ViewState.centreX, 159); // clamped at zoom 3, and left there
}

TEST_F(PreviewNavigation, F5ChangesOnlyTheColourRegisters) {
    showWindow(0, 1, 160, 100);
    PaletteMode = 1;
    Frame shown = frame();
    int64_t pixels = pc().video.pixelsWritten;
    // Samples both ends of the palette and one register in the middle, against whichever colour
    // rule is passed in.
    auto expectColours = [this](Colour (*colour)(int)) {
        for (int k : {0, 1, 77, 254, 255})
            EXPECT_EQ(registerColour(k), colour(k)) << "register " << k;
    };
    // Three presses, from mode 1 to 2, 1 and 2 again. The odd number leaves the matched colours in
    // place, so the overview further down has something to undo.
    runPreviewOver({press(extendedKey(keys::f5)), look([&] {
                        EXPECT_EQ(PaletteMode, 2);
                        expectColours(matchedColour);
                    }),
                    press(extendedKey(keys::f5)), look([&] {
                        EXPECT_EQ(PaletteMode, 1);
                        expectColours(patternColour);
                    }),
                    press(extendedKey(keys::f5)), press(escape)});
    EXPECT_EQ(pc().video.pixelsWritten, pixels);
    EXPECT_TRUE(sameFrame(frame(), shown));
    // The overview brings the picture's colours back.
    add(look([&] {
        EXPECT_EQ(PaletteMode, 1);
        expectColours(patternColour);
        EXPECT_EQ(pc().video.pixel(0, 0), patternIndex(0, 0)) << "the whole picture is back";
    }));
    // Ends the overview, so that runStages() returns.
    add(press(escape));
    EXPECT_TRUE(runStages(Stage{runOverview})) << lastFailure;
}

class PreviewWithMouse : public PreviewNavigation {
  protected:
    void SetUp() override {
        prepare(MouseSetup::installed);
        // The probe comes first, since showPointer() does nothing until the mouse has been probed.
        probeMouse();
        showPointer();
    }
};

TEST_F(PreviewWithMouse, EdgeBandsReplaceTheKeyAndTheHorizontalOneWinsAtACorner) {
    struct Case {
        int x, y;
        int16_t dx, dy; // the move of the centre, 0 for none
    };
    // The bands are 10 wide: x 0 to 9 and 630 to 639, y 0 to 9 and 190 to 199. Each limit is
    // tested on both sides, and in the four corners only x may move.
    const Case cases[] = {
        {320, 0, 0, -1},  {320, 9, 0, -1},  {320, 10, 0, 0},  {320, 189, 0, 0},
        {320, 190, 0, 1}, {320, 199, 0, 1}, {0, 100, -1, 0},  {9, 100, -1, 0},
        {10, 100, 0, 0},  {629, 100, 0, 0}, {630, 100, 1, 0}, {639, 100, 1, 0},
        {5, 5, -1, 0},    {635, 5, 1, 0},   {5, 195, -1, 0},  {635, 195, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "pointer at (" << c.x << ", " << c.y << ")");
        showWindow(0, 1, 160, 100);
        // A case outside the bands leaves its second step unused, and that step would otherwise be
        // the first one of the next case.
        host.steps.clear();
        // Esc read in a band is replaced by the band's arrow; out of the bands it leaves.
        runPreviewOver(
            {mouseAt(c.x, c.y, false, false, {escape}), mouseAt(320, 100, false, false, {escape})});
        EXPECT_EQ(ViewState.centreX, 160 + c.dx);
        EXPECT_EQ(ViewState.centreY, 100 + c.dy);
        // In a band the first Esc becomes an arrow and the second step is needed to leave;
        // elsewhere the first Esc leaves at once and one step remains.
        EXPECT_EQ(host.steps.size(), c.dx == 0 && c.dy == 0 ? 1u : 0u);
        EXPECT_TRUE(sameFrame(frame(), expectedNow()));
    }
}

TEST_F(PreviewWithMouse, RestingInABandScrollsEachPassUntilTheGuardRefuses) {
    showWindow(0, 1, 160, 40); // top 16
    // The pointer rests at y 3, in the top band, and stays there until the last step moves it out.
    std::vector<Step> steps = {mouseAt(320, 3, false, false, {escape})};
    for (int pass = 0; pass < 20; ++pass)
        steps.push_back(pass % 5 == 0 ? press(escape) : idle());
    steps.push_back(look([this] {
        EXPECT_EQ(ViewState.top, 0);
        EXPECT_EQ(ViewState.centreY, 24);
        EXPECT_TRUE(sameFrame(frame(), expectedNow()));
    }));
    int64_t pixels = pc().video.pixelsWritten;
    steps.push_back(mouseAt(320, 100, false, false, {escape}));
    runPreviewOver(std::move(steps));
    // From top 16 one line at a time, 16 passes draw. The first step and the twenty after it make
    // 21 passes, so the guard has to refuse some, and those must write no pixel.
    EXPECT_EQ(pc().video.pixelsWritten - pixels, 16 * scrollPixels(true, 1));
}

TEST_F(PreviewWithMouse, HeldButtonsActOnEveryPass) {
    showWindow(0, 1, 160, 100);
    // A step's check runs before its pass, so each sees the result of the pass before. Left held
    // for three passes gives zoom 1, 2 and 3; right held for two gives rowStep 2 and 1; both
    // together then act in one pass and give zoom 0 and rowStep 2.
    runPreviewOver({
        mouseAt(320, 100, true, false),
        look([] { EXPECT_EQ(ViewState.zoom, 1); }),
        look([] { EXPECT_EQ(ViewState.zoom, 2); }),
        Step{[] { EXPECT_EQ(ViewState.zoom, 3); }, true, 320, 100, false, true, {}},
        look([] { EXPECT_EQ(ViewState.rowStep, 2); }),
        Step{[] { EXPECT_EQ(ViewState.rowStep, 1); }, true, 320, 100, true, true, {}},
        mouseAt(320, 100, false, false, {escape}),
    });
    EXPECT_EQ(ViewState.zoom, 0);
    EXPECT_EQ(ViewState.rowStep, 2);
    EXPECT_TRUE(sameFrame(frame(), expectedNow()));
    EXPECT_FALSE(pc().mouse.pointerVisible()) << "hidden for the overview to show it";
}

TEST_F(PreviewWithMouse, ThePointerIsShownBetweenPassesAndHiddenForEveryDrawing) {
    showWindow(0, 1, 160, 100);
    std::vector<Step> steps;
    for (KeyPress k : {up, down, left, right, extendedKey(keys::f1), extendedKey(keys::f2)}) {
        steps.push_back(press(k));
        steps.push_back(look([this] {
            EXPECT_TRUE(pc().mouse.pointerVisible());
            // Exactly 0 means the hides and shows have balanced out, so one more hide is enough to
            // take the pointer away.
            EXPECT_EQ(pc().mouse.visibility, 0);
        }));
    }
    steps.push_back(press(escape));
    int64_t interrupts = pc().counters.mouseInterrupts;
    runPreviewOver(std::move(steps));
    // Each pass reads the pointer; each of the six drawings hides and shows it; Esc hides it
    // and places it.
    int64_t passes = 13;
    // Six keys, the six looks after them and the Esc make the 13 passes; with 12 for the drawings
    // and 2 for leaving, 27 interrupts.
    EXPECT_EQ(pc().counters.mouseInterrupts - interrupts, passes + 6 * 2 + 2);
}

TEST_F(PreviewWithMouse, EscPutsTheOverviewPointerAtTheWindowsCentre) {
    showWindow(0, 1, 279, 174);
    runPreviewOver({press(escape)});
    // The centre 279 is doubled for the pointer's 640 positions across; 174 stays, as lines are
    // counted alike in both. The driver must be moved as well as PointerPos, or the overview's
    // first reading would bring the old place back.
    EXPECT_EQ(PointerPos.x, 558);
    EXPECT_EQ(PointerPos.y, 174);
    EXPECT_EQ(pc().mouse.x, 558);
    EXPECT_EQ(pc().mouse.y, 174);
    add(look([] {
        EXPECT_TRUE(machine().mouse.pointerVisible());
        EXPECT_EQ(PointerPos.x, 558);
        EXPECT_EQ(PointerPos.y, 174);
    }));
    add(press(escape));
    EXPECT_TRUE(runStages(Stage{runOverview})) << lastFailure;
}

TEST_F(PreviewNavigation, EscWithoutAMouseBringsTheBoxToTheWindowsCentre) {
    showWindow(0, 1, 279, 174);
    // The first Esc leaves the preview and the second, below, the overview; runStages() passes
    // from one to the other in between.
    add(press(escape));
    add(look([] {
        EXPECT_EQ(PointerPos.x, 558);
        EXPECT_EQ(PointerPos.y, 174);
        const Video& v = machine().video;
        // The box is drawn in picture pixels, so around x 279 and not 558. The pixel in its middle
        // must still show the picture.
        EXPECT_EQ(v.pixel(279 - 5, 174 - 5), brightestIndex);
        EXPECT_EQ(v.pixel(279 - 4, 174 + 4), darkestIndex);
        EXPECT_EQ(v.pixel(279 + 3, 174), brightestIndex);
        EXPECT_EQ(v.pixel(279, 174), patternIndex(279, 174));
    }));
    add(press(escape));
    EXPECT_TRUE(runStages(Stage{runPreview})) << lastFailure;
}

} // namespace
