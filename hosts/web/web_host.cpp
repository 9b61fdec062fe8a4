#include "hosts/web/web_host.h"

#include "hosts/file_note.h"
#include "hosts/layout.h"
#include "readgif/decode.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr double frameMs = 16;
// The VGA blinks the text cursor every 8 of its 70 frames a second, as the window shows it.
constexpr double cursorBlinkMs = 114;

bool cursorPhaseOn(double now) {
    return int64_t(now / cursorBlinkMs) % 2 == 0;
}

// The page's side (hosts/web/page.html holds the functions these call).
// clang-format off
EM_JS(void, pageShow, (const uint8_t* rgba, int width, int height), {
    Module.tgShow(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
// One pointer event from the page's queue into `event` (x, y, width, height, buttons); 0 when
// the queue is empty.
EM_JS(int, pageTakePointer, (int* event), {
    return Module.tgTakePointer(HEAP32, event >> 2);
});
EM_JS(void, pageFileWritten, (const char* dosName, const char* path, int size, const char* note), {
    Module.tgFileWritten(UTF8ToString(dosName), UTF8ToString(path), size, UTF8ToString(note));
});
EM_JS(void, pageProgramEnded, (int status), {
    Module.tgProgramEnded(status);
});
// clang-format on

} // namespace

WebHost::WebHost()
    : shownVideo(std::make_unique<Video>()), image(std::make_unique<DisplayImage>()),
      shown(std::make_unique<std::array<uint8_t, displayWidth * displayHeight * 4>>()) {}

bool WebHost::sameAsShown(const Machine& m, bool cursorOn) const {
    const Video& v = m.video;
    const Video& s = *shownVideo;
    bool pointer = m.mouse.pointerVisible();
    return shownOnce && v.mode == s.mode && cursorOn == shownCursorOn && pointer == shownPointer &&
           (!pointer || (m.mouse.x == shownPointerX && m.mouse.y == shownPointerY)) &&
           v.cursorRow == s.cursorRow && v.cursorColumn == s.cursorColumn &&
           v.cursorVisible == s.cursorVisible && v.dac == s.dac && v.frame == s.frame &&
           std::memcmp(v.text.data(), s.text.data(), sizeof v.text) == 0;
}

void WebHost::show(const Machine& m, bool cursorOn) {
    if (sameAsShown(m, cursorOn))
        return;
    *shownVideo = m.video;
    shownCursorOn = cursorOn;
    shownPointer = m.mouse.pointerVisible();
    shownPointerX = m.mouse.x;
    shownPointerY = m.mouse.y;
    RenderOptions options;
    options.cursorOn = cursorOn;
    renderDisplay(m, *image, options);
    bool changed = !shownOnce;
    uint8_t* out = shown->data();
    for (uint32_t pixel : *image) {
        uint8_t r = uint8_t(pixel >> 16), g = uint8_t(pixel >> 8), b = uint8_t(pixel);
        changed = changed || out[0] != r || out[1] != g || out[2] != b;
        out[0] = r;
        out[1] = g;
        out[2] = b;
        out[3] = 255;
        out += 4;
    }
    shownOnce = true;
    if (changed)
        pageShow(shown->data(), displayWidth, displayHeight);
}

// A button press ends the pump: the release behind it waits for the next poll, so the
// program sees the button down for at least one pass, however quick the click.
void WebHost::takePointerEvents(Machine& m) {
    int event[5];
    while (pageTakePointer(event) != 0) {
        bool wasLeft = m.mouse.left, wasRight = m.mouse.right;
        // The canvas is the 4:3 picture, nothing around it: its points are the driver's units
        // as the window host reckons them for its picture.
        PictureRect canvas{0, 0, std::max(event[2], 1), std::max(event[3], 1)};
        DriverPoint p = driverPointAt(canvas, event[0], event[1]);
        m.mouse.moveTo(p.x, p.y);
        bool left = event[4] & 1, right = event[4] & 2;
        m.mouse.setButtons(left, right);
        if ((left && !wasLeft) || (right && !wasRight))
            break;
    }
}

// One frame at most every 16 ms; between frames a poll that found nothing sleeps, which hands
// the browser its turn: keys typed meanwhile are in the keyboard buffer when the poll returns.
void WebHost::keyPollEmpty(Machine& m) {
    ++emptyPolls;
    takePointerEvents(m);
    double now = emscripten_get_now();
    if (now >= nextFrame) {
        show(m, cursorPhaseOn(now));
        nextFrame = now + frameMs;
    }
    emscripten_sleep(unsigned(std::clamp(nextFrame - now, 1.0, frameMs)));
}

// The canvas keeps the program's last screen; the page offers to start again.
void WebHost::programEnding(Machine& m, int status) {
    show(m, true);
    pageProgramEnded(status);
}

void WebHost::fileWritten(Machine&, const WrittenFile& file) {
    pageFileWritten(file.dosName.c_str(), file.hostPath.c_str(), int(file.bytes),
                    writtenFileNote(file).c_str());
}

ProgramRun runLinkedProgram(void*, const std::string& name, const std::string& argument,
                            size_t outputLimit) {
    ProgramRun run;
    if (name != "readgif")
        return run;
    static readgif::Screen screen;
    readgif::Fault fault = readgif::decodeFile(argument.c_str(), screen);
    run.started = true;
    run.output.assign(screen.begin(), screen.begin() + std::min(outputLimit, screen.size()));
    if (fault != readgif::Fault::none) {
        run.errors = std::string(readgif::faultText(fault)) + "\n";
        run.exitStatus = 1;
    }
    return run;
}
