/*
 * Runs the viewer's stages against an emulated machine with scripted input. Tests queue steps
 * before calling runStages, and keyPollEmpty uses up one step at each poll that finds no key.
 * Running out of steps raises a platform failure, which ends the stage loop with false and a kept
 * message.
 */
#include "tests/viewer/viewer_fixture.h"

#include "platform/failure.h"
#include "viewer/mouse.h"

Step press(KeyPress key) {
    Step s;
    s.keys = {key};
    return s;
}
Step idle() {
    return Step{};
}
Step mouseAt(int x, int y, bool left, bool right, std::vector<KeyPress> keys) {
    Step s;
    s.moveMouse = true;
    s.x = x, s.y = y, s.left = left, s.right = right;
    s.keys = std::move(keys);
    return s;
}
Step look(std::function<void()> observe) {
    Step s;
    s.observe = std::move(observe);
    return s;
}

void StepHost::keyPollEmpty(Machine& m) {
    if (steps.empty())
        platformFailure("input ended");
    // Taken off the queue before observe runs, so an observer may add further steps without
    // disturbing this one.
    Step s = std::move(steps.front());
    steps.pop_front();
    if (s.observe)
        s.observe();
    if (s.moveMouse) {
        m.mouse.moveTo(s.x, s.y);
        m.mouse.setButtons(s.left, s.right);
    }
    for (KeyPress k : s.keys)
        m.keyboard.push(k);
}

void Viewer::SetUp() {
    prepare(MouseSetup::noVector);
}

void Viewer::prepare(MouseSetup mouse) {
    host.steps.clear();
    freshMachine(host, mouse);
    Machine& m = machine();

    ASSERT_TRUE(setVideoMode(VideoMode::colour320x200));
    Frame picture = patternFrame();
    std::copy(picture.begin(), picture.end(), m.video.frame.begin());
    // Corners are inclusive. The capture must come before the fill below, which wipes the pattern
    // from the screen.
    saveRect(0, 0, 319, 199, PictureCapture);
    fillBox(0, 0, 319, 199, 0);

    paletteLastIndex = 255;
    brightestIndex = 255;
    darkestIndex = 0;
    for (int k = 0; k <= 255; ++k) {
        GifPalette[k] = patternColour(k);
        CandidateTable[k].rgb = matchedColour(k);
        ColourMatch[k] = int16_t(k);
        setPaletteEntry(int16_t(k), GifPalette[k][0], GifPalette[k][1], GifPalette[k][2]);
    }
    // Cleared last, so a test's counts leave out the drawing and palette writes above.
    m.counters = MachineCounters{};
}

void Viewer::probeMouse() {
    resetMouse();
}

bool Viewer::runStages(Stage first) {
    Stage stage = first;
    try {
        // Stages are compared by their function; starting with cycleOver returns true without
        // running anything.
        while (stage.run != cycleOver.run)
            stage = stage.run();
    } catch (const PlatformFailure& failure) {
        lastFailure = failure.what();
        return false;
    }
    return true;
}

void Viewer::setWindow(int16_t zoom, int16_t rowStep, int16_t centreX, int16_t centreY) {
    ViewState.zoom = zoom;
    ViewState.rowStep = rowStep;
    ViewState.centreX = centreX;
    ViewState.centreY = centreY;
}
