#include "hosts/sdl/window_host.h"

#include "ground/cp437.h"
#include "hosts/file_note.h"
#include "hosts/layout.h"
#include "hosts/no_window.h"
#include "hosts/sdl/keymap.h"
#include "hosts/sdl/screenshot.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

constexpr const char* windowTitle = "TESSERAGRAPHER";
constexpr uint64_t frameMs = 16;
// The VGA blinks the text cursor every 8 of its 70 frames a second.
constexpr uint64_t cursorBlinkMs = 114;
constexpr uint64_t titleNoteMs = 3000;
// Keys taken in one pump; the rest wait in SDL's queue, so a burst larger than the keyboard
// buffer is delivered over several polls rather than lost. One text event holds at most 32.
constexpr int keysPerPump = 1023 - SDL_TEXTINPUTEVENT_TEXT_SIZE;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// SDL quietly falls back on video drivers that show nothing; they count as a display only
// when the user asked for one by name.
bool showsNothing(std::string_view driver) {
    return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}
bool chosenByUser(std::string_view driver) {
    std::string chosen = environment("SDL_VIDEODRIVER");
    for (char& c : chosen)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return !driver.empty() && chosen.find(driver) != std::string::npos;
}

bool cursorPhaseOn(uint64_t now) {
    return (now / cursorBlinkMs) % 2 == 0;
}

} // namespace

WindowHost::~WindowHost() {
    close();
}

bool WindowHost::open(std::string& why) {
    // With no display named and no driver chosen, SDL's probing can find nothing to show a
    // window on, and its libraries would only print complaints (libwayland's about
    // XDG_RUNTIME_DIR) into the terminal the program then runs in: it is not started at all.
    // With an X display and no Wayland one, X is the one driver worth trying.
    if (!displayNamed(why))
        return false;
    if (environment("SDL_VIDEODRIVER").empty() && environment("WAYLAND_DISPLAY").empty())
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        why = noDisplayCause(SDL_GetError());
        return false;
    }
    const char* driverName = SDL_GetCurrentVideoDriver();
    std::string_view driver = driverName ? driverName : "";
    if (showsNothing(driver) && !chosenByUser(driver)) {
        SDL_Quit();
        why = noDisplayCause("");
        return false;
    }
    // X11 can put the window's pixels on the screen directly, rect by rect; the default, a
    // texture through OpenGL, redraws everything on every update.
    if (driver == "x11")
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    int scale = 1;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
        scale = defaultScale(usable.w, usable.h);
    title = windowTitle;
    window = SDL_CreateWindow(windowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              baseWidth * scale, baseHeight * scale,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (!window) {
        why = noDisplayCause(SDL_GetError());
        SDL_Quit();
        return false;
    }
    SDL_SetWindowMinimumSize(window, baseWidth / 4, baseHeight / 4);
    SDL_ShowCursor(SDL_DISABLE); // over the window the driver's arrow is the pointer
    SDL_StartTextInput();
    presenter = std::make_unique<Presenter>(window);
    return true;
}

void WindowHost::close() {
    if (!window)
        return;
    presenter.reset();
    SDL_DestroyWindow(window);
    window = nullptr;
    SDL_Quit();
}

// One frame at most every 16 ms; between frames a poll that found nothing sleeps until an
// event comes or the next frame is due, so a program polling in a loop waits in the kernel.
void WindowHost::keyPollEmpty(Machine& m) {
    if (!window)
        return NoWindowHost::keyPollEmpty(m);
    followProgramMouse(m);
    bool fed = takeEvents(m);
    showFrameWhenDue(m);
    if (fed)
        return;
    SDL_Event event;
    uint64_t now = SDL_GetTicks64();
    if (SDL_WaitEventTimeout(&event, int(nextFrame > now ? nextFrame - now : 0)) == 1) {
        keysThisPump = 0;
        handle(m, event);
        if (event.type != SDL_MOUSEBUTTONDOWN)
            takeEvents(m);
    }
}

void WindowHost::showFrameWhenDue(Machine& m) {
    uint64_t now = SDL_GetTicks64();
    if (now < nextFrame)
        return;
    presenter->show(m, cursorPhaseOn(now));
    nextFrame = now + frameMs;
    if (titleBackAt && now >= titleBackAt) {
        SDL_SetWindowTitle(window, title.c_str());
        titleBackAt = 0;
    }
}

// While the decoder runs the window answers only for itself: closed, it ends the program (and
// the decoder); uncovered or resized, it is drawn again. Keys and the mouse stay queued for
// the program's next poll, as a PC keeps what is typed ahead.
void WindowHost::programRunning(Machine& m) {
    if (!window)
        return;
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) == 1 ||
           SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) == 1)
        handle(m, event);
    showFrameWhenDue(m);
}

// A button press ends the pump: the release behind it waits for the next poll, so the
// program sees the button down for at least one pass, however quick the click.
bool WindowHost::takeEvents(Machine& m) {
    bool fed = false;
    keysThisPump = 0;
    SDL_Event event;
    while (keysThisPump < keysPerPump && SDL_PollEvent(&event) == 1) {
        fed |= handle(m, event);
        if (event.type == SDL_MOUSEBUTTONDOWN)
            break;
    }
    return fed;
}

// Gives one event to the machine; true when it was input the program may be waiting for.
bool WindowHost::handle(Machine& m, const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        closedByUser = true;
        endProgram(); // closing the window is a regular end
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            closedByUser = true;
            endProgram();
        }
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_RESTORED) {
            presenter->redrawAll();
            nextFrame = 0;
        }
        return false;
    case SDL_KEYDOWN:
        keyDown(m, event.key.keysym);
        return true;
    case SDL_TEXTINPUT: {
        TypedCharacters typed = pcCharactersFor(event.text.text);
        for (int i = 0; i < typed.count; ++i)
            m.keyboard.push(characterKey(typed.bytes[i]));
        keysThisPump += typed.count;
        return true;
    }
    case SDL_MOUSEMOTION:
        mouseAt(m, event.motion.x, event.motion.y);
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        bool down = event.type == SDL_MOUSEBUTTONDOWN;
        if (event.button.button == SDL_BUTTON_LEFT)
            leftDown = down;
        else if (event.button.button == SDL_BUTTON_RIGHT)
            rightDown = down;
        mouseAt(m, event.button.x, event.button.y);
        m.mouse.setButtons(leftDown, rightDown);
        return true;
    }
    default:
        return false;
    }
}

void WindowHost::keyDown(Machine& m, const SDL_Keysym& key) {
    if (isScreenshotKey(key)) {
        takeScreenshot(m);
        return;
    }
    if (isFullScreenToggle(key)) {
        toggleFullScreen();
        return;
    }
    KeyPress pc = pcKeyFor(key);
    if (pc.present) {
        m.keyboard.push(pc);
        ++keysThisPump;
    }
}

void WindowHost::mouseAt(Machine& m, int windowX, int windowY) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    DriverPoint p = driverPointAt(pictureRect(w, h), windowX, windowY);
    m.mouse.moveTo(p.x, p.y); // the driver holds it within the limits the program set
    mouseX = m.mouse.x;
    mouseY = m.mouse.y;
}

// The program moved the pointer (service 4, or a reset): the system's pointer follows, so
// the next move of the mouse goes on from where the program put it.
void WindowHost::followProgramMouse(Machine& m) {
    if (m.mouse.x == mouseX && m.mouse.y == mouseY)
        return;
    mouseX = m.mouse.x;
    mouseY = m.mouse.y;
    if (SDL_GetMouseFocus() != window)
        return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    DriverPoint at = windowPointOf(pictureRect(w, h), mouseX, mouseY);
    SDL_WarpMouseInWindow(window, at.x, at.y);
}

void WindowHost::takeScreenshot(const Machine& m) {
    Written shot = saveScreenshot(m);
    std::string note = shot.ok ? "saved " + shot.name : "no screenshot: " + shot.why;
    std::fprintf(stderr, "tesseragrapher: %s\n", note.c_str());
    SDL_SetWindowTitle(window, (std::string(windowTitle) + " - " + note).c_str());
    titleBackAt = SDL_GetTicks64() + titleNoteMs;
}

// The title names the last file written until the next one, so a save is seen however long
// after it the user looks.
void WindowHost::fileWritten(Machine& m, const WrittenFile& file) {
    NoWindowHost::fileWritten(m, file);
    title = std::string(windowTitle) + " - " + writtenFileNote(file);
    if (window)
        SDL_SetWindowTitle(window, title.c_str());
    titleBackAt = 0;
}

// The refusal stays in the title through the last screen, which shows the program's own
// message.
void WindowHost::pictureRefused(Machine& m, const std::string& hostPath) {
    NoWindowHost::pictureRefused(m, hostPath);
    refusal = refusedPictureNote(hostPath);
    title = std::string(windowTitle) + " - " + refusal;
    if (window)
        SDL_SetWindowTitle(window, title.c_str());
    titleBackAt = 0;
}

void WindowHost::toggleFullScreen() {
    bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    presenter->redrawAll();
    nextFrame = 0;
}

// The window keeps the program's last screen (the closing screen, a fatal message) until a
// key or a close, with the title saying so; a close asked for while the program ran ends it at
// once. SDL is left as it is: the process ends right after this, and the X server closes the
// window with the connection. Tearing SDL down here would race its last requests against the
// destroyed window, an X error that ends the process with status 1 instead of the program's.
void WindowHost::programEnding(Machine& m, int status) {
    if (!window)
        return NoWindowHost::programEnding(m, status);
    if (closedByUser)
        return;
    std::string ended = !refusal.empty() ? refusal
                        : status == 0    ? "the program has ended"
                                         : "the program stopped on a failure";
    SDL_SetWindowTitle(
        window,
        (std::string(windowTitle) + " - " + ended + ": press a key or close the window").c_str());
    // Keys typed before the end were meant for the program, not for closing its last screen.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
    presenter->redrawAll();
    for (;;) {
        uint64_t now = SDL_GetTicks64();
        presenter->show(m, cursorPhaseOn(now));
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, int(cursorBlinkMs - now % cursorBlinkMs)) != 1)
            continue;
        if (event.type == SDL_QUIT ||
            (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
            return;
        if (event.type == SDL_KEYDOWN && !event.key.repeat)
            return;
        if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                              event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                              event.window.event == SDL_WINDOWEVENT_RESTORED))
            presenter->redrawAll();
    }
}
