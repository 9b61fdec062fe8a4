#include "tests/viewer/viewer_fixture.h"

#include "driver/flow.h"
#include "platform/failure.h"
#include "viewer/mouse.h"

#include <sstream>

Colour patternColour(int index) {
    // Index 0 is black and the darkest; 255 is white and the brightest; the rest lie between.
    if (index == 0)
        return {0, 0, 0};
    if (index == 255)
        return {63, 63, 63};
    return {int16_t(1 + index % 60), int16_t(1 + (index * 7) % 60), int16_t(1 + (index / 5) % 60)};
}

Colour matchedColour(int index) {
    Colour c = patternColour(index);
    return {int16_t(63 - c[0]), int16_t(c[1] / 2), int16_t(c[2])};
}

Frame expectedPreview(int zoom, int rowStep, int centreX, int centreY) {
    int left = centreX - 40 * zoom - 39, top = centreY - 25 * zoom - 24;
    Frame f(320 * 200);
    for (int sy = 0; sy < 200; ++sy) {
        int row = rowStep == 1 ? sy / 4 : sy / 8 * 2;
        for (int sx = 0; sx < 320; ++sx) {
            int col = sx / 4;
            f[sy * 320 + sx] = patternIndex(left + (zoom + 1) * col, top + (zoom + 1) * row);
        }
    }
    return f;
}

Frame patternFrame() {
    Frame f(320 * 200);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x)
            f[y * 320 + x] = patternIndex(x, y);
    }
    return f;
}

KeyPress characterKey(uint8_t c) {
    return {true, c, 0};
}
KeyPress extendedKey(uint8_t scanCode) {
    return {true, 0, scanCode};
}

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
    prepare(MouseSetup::NoVector);
}

void Viewer::TearDown() {
    machine().host = nullptr;
}

void Viewer::prepare(MouseSetup mouse) {
    Machine& m = machine();
    m.host = &host;
    host.steps.clear();
    m.video = Video{};
    m.keyboard.clear();
    m.mouse = MouseDriver{};
    m.mouse.configure(mouse);
    createTables();
    mouseProbed = false;

    ASSERT_TRUE(setVideoMode(VideoMode::Colour320x200));
    Frame picture = patternFrame();
    std::copy(picture.begin(), picture.end(), m.video.frame.begin());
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
    m.counters = MachineCounters{};
}

void Viewer::probeMouse() {
    resetMouse();
}

bool Viewer::runStages(Stage first) {
    Stage stage = first;
    try {
        while (stage.run != startCycle)
            stage = stage.run();
    } catch (const PlatformFailure& failure) {
        lastFailure = failure.what();
        return false;
    }
    return true;
}

Frame Viewer::frame() {
    const auto& f = machine().video.frame;
    return Frame(f.begin(), f.begin() + 320 * 200);
}

::testing::AssertionResult sameFrame(const Frame& actual, const Frame& expected) {
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << "frames of different sizes";
    for (size_t i = 0; i < actual.size(); ++i) {
        if (actual[i] != expected[i]) {
            return ::testing::AssertionFailure()
                   << "first difference at pixel (" << i % 320 << ", " << i / 320
                   << "): " << int(actual[i]) << " instead of " << int(expected[i]);
        }
    }
    return ::testing::AssertionSuccess();
}
