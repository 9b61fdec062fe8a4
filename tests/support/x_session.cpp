/*
 * Runs a virtual X server and lets a test drive and look at the windows of programs on it.
 * VirtualDisplay starts Xvfb and connects to it; windowOf then finds a program's window by process
 * id, and the other calls focus, resize, close or capture it. A capture becomes a WindowPicture of
 * 0xRRGGBB pixels, which sampleToDisplay and differingPixels bring to the display's size for
 * comparison. Waiting and process control come from the shared test support.
 */
#include "tests/support/x_session.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A window can vanish between finding it and asking about it; that is no reason to stop.
int ignoreXErrors(Display*, XErrorEvent*) {
    // Xlib's default handler would end the test process; here the failed call returns and its
    // caller checks the result.
    return 0;
}

// Gives the line without its newline. A timeout, a read error or an end of file before the newline
// gives an empty string, and a partial line is dropped.
std::string readLineWithin(int fd, int timeoutMs) {
    std::string line;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        int left = int(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        // The deadline can pass between the loop's check and the subtraction, and a negative
        // timeout would make poll wait for ever, hence the minimum of 1 ms.
        if (::poll(&p, 1, std::max(left, 1)) <= 0)
            continue;
        char c;
        if (::read(fd, &c, 1) != 1)
            break;
        if (c == '\n')
            return line;
        line += c;
    }
    return {};
}

unsigned long propertyCardinal(Display* x, Window w, Atom name) {
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    unsigned long value = 0;
    if (XGetWindowProperty(x, w, name, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && count == 1 && format == 32) {
        // Xlib hands over 32-bit property items as C longs, even where a long has 64 bits, so the
        // data is read as unsigned long.
        value = *reinterpret_cast<unsigned long*>(data);
    }
    if (data)
        XFree(data);
    return value;
}

// Scales a colour field of any width to 0..255: with mask 0xf800 the field has 5 bits, so 31 gives
// 255 and 16 gives 16 * 255 / 31 = 131. A zero mask is caught first because __builtin_ctzl is
// undefined for it.
int channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0)
        return 0;
    int shift = __builtin_ctzl(mask);
    unsigned long bits = mask >> shift;
    return int(((pixel & mask) >> shift) * 255 / bits);
}

} // namespace

VirtualDisplay::VirtualDisplay(int width, int height) {
    int fds[2];
    if (::pipe(fds) != 0) {
        whyNotRunning = "no pipe for Xvfb";
        return;
    }
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // Xvfb picks a free display number and writes it to the pipe. The write end must be named as
    // keepFd, or startProgram would close it in the child; -noreset keeps the server from
    // resetting when its last client leaves.
    server = startProgram({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                           screen, "-nolisten", "tcp", "-noreset"},
                          "/", {}, "/dev/null", "/dev/null", nullptr, fds[1]);
    ::close(fds[1]);
    // The test's own copy of the write end is closed by now, so a server that dies gives an end of
    // file at once instead of using up the 15 seconds.
    std::string number = server > 0 ? readLineWithin(fds[0], 15000) : "";
    ::close(fds[0]);
    if (number.empty()) {
        whyNotRunning = "Xvfb could not be started (is Debian's xvfb installed?)";
        return;
    }
    displayName = ":" + number;
    XSetErrorHandler(ignoreXErrors);
    x = XOpenDisplay(displayName.c_str());
    if (!x)
        whyNotRunning = "Xvfb started on " + displayName + " but does not answer";
}

VirtualDisplay::~VirtualDisplay() {
    // The connection goes first, since Xlib ends the whole process when it finds its server gone.
    if (x)
        XCloseDisplay(x);
    if (server > 0)
        stopProgram(server);
}

bool xdotool(const VirtualDisplay& display, const std::vector<std::string>& arguments,
             std::string* output) {
    std::vector<std::string> argv = {"/usr/bin/xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    fs::path log = fs::temp_directory_path() / ("tg-xdotool-" + std::to_string(::getpid()));
    fs::path errors = log;
    errors += ".err";
    pid_t pid = startProgram(argv, "/", {{"DISPLAY", display.name()}}, log, errors);
    int status = waitForExit(pid, 10000);
    if (status < 0)
        stopProgram(pid);
    // The output is handed over even when the command failed, and has to be read before the files
    // are removed.
    if (output)
        *output = readText(log);
    fs::remove(log);
    fs::remove(errors);
    return status == 0;
}

Window windowOf(Display* x, pid_t pid, int timeoutMs) {
    Atom pidAtom = XInternAtom(x, "_NET_WM_PID", False);
    Window found = 0;
    waitUntil(
        [&] {
            Window root = DefaultRootWindow(x), parent, *children = nullptr;
            unsigned int count = 0;
            // This lists only direct children of the root, so a window that a window manager has
            // put inside a frame is not found.
            if (XQueryTree(x, root, &root, &parent, &children, &count)) {
                for (unsigned int i = 0; i < count && !found; ++i) {
                    XWindowAttributes a;
                    // The window must also be mapped and able to show pixels; input-only windows,
                    // which some programs create as helpers, are passed over.
                    if (propertyCardinal(x, children[i], pidAtom) == unsigned(pid) &&
                        XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable &&
                        a.c_class == InputOutput)
                        found = children[i];
                }
                if (children)
                    XFree(children);
            }
            return found != 0;
        },
        timeoutMs, 20);
    return found;
}

void focusWindow(Display* x, Window window) {
    XSetInputFocus(x, window, RevertToParent, CurrentTime);
    // Waits until the server has handled the request, so input sent afterwards meets the new
    // focus.
    XSync(x, False);
}

std::string windowTitle(Display* x, Window window) {
    XTextProperty name{};
    if (!XGetWMName(x, window, &name) || !name.value)
        return {};
    std::string title(reinterpret_cast<const char*>(name.value), name.nitems);
    XFree(name.value);
    return title;
}

void askToClose(Display* x, Window window) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // An empty event mask sends the message to the client that created the window. Closing is left
    // to that program, and this does not wait for it.
    XSendEvent(x, window, False, NoEventMask, &e);
    XSync(x, False);
}

bool captureWindow(Display* x, Window window, WindowPicture& picture) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(x, window, &a) || a.width <= 0 || a.height <= 0)
        return false;
    XImage* image =
        XGetImage(x, window, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!image)
        return false;
    // The picture is changed only from here on, so a failed capture leaves the caller's as it was.
    picture.width = a.width;
    picture.height = a.height;
    picture.pixels.resize(size_t(a.width) * a.height);
    for (int y = 0; y < a.height; ++y) {
        for (int px = 0; px < a.width; ++px) {
            unsigned long p = XGetPixel(image, px, y);
            picture.pixels[size_t(y) * a.width + px] =
                uint32_t(channel(p, image->red_mask) << 16 | channel(p, image->green_mask) << 8 |
                         channel(p, image->blue_mask));
        }
    }
    XDestroyImage(image);
    return true;
}

void sampleToDisplay(const WindowPicture& picture, PictureArea area, DisplayImage& image,
                     int& litOutside) {
    if (area.w == 0)
        area = {0, 0, picture.width, picture.height};
    for (int y = 0; y < displayHeight; ++y) {
        // Takes the source row under the middle of each display row. At equal size row y maps to
        // itself; at twice the height rows 0 and 1 take source rows 1 and 3. The area must lie
        // within the picture, as nothing here clips it.
        int wy = area.y + int((2L * y + 1) * area.h / (2L * displayHeight));
        for (int x = 0; x < displayWidth; ++x) {
            int wx = area.x + int((2L * x + 1) * area.w / (2L * displayWidth));
            image[y * displayWidth + x] = picture.pixels[size_t(wy) * picture.width + wx];
        }
    }
    // Counts the pixels around the area that are not black, so a caller can check that the border
    // is blank.
    litOutside = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            bool inside = x >= area.x && x < area.x + area.w && y >= area.y && y < area.y + area.h;
            litOutside += !inside && picture.pixels[size_t(y) * picture.width + x] != 0;
        }
    }
}

size_t differingPixels(const WindowPicture& picture, PictureArea area,
                       const DisplayImage& expected) {
    if (area.w == 0)
        area = {0, 0, picture.width, picture.height};
    size_t differ = 0;
    // An area at least as large as the display both ways is sampled once per display pixel.
    // Otherwise each pixel of the area is compared with the expected pixel under its middle, so
    // the count is then out of area.w * area.h.
    if (area.w >= displayWidth && area.h >= displayHeight) {
        auto seen = std::make_unique<DisplayImage>();
        int litOutside = 0;
        sampleToDisplay(picture, area, *seen, litOutside);
        for (size_t i = 0; i < seen->size(); ++i)
            differ += (*seen)[i] != expected[i];
        return differ;
    }
    for (int y = 0; y < area.h; ++y) {
        int sy = int((2L * y + 1) * displayHeight / (2L * area.h));
        for (int x = 0; x < area.w; ++x) {
            int sx = int((2L * x + 1) * displayWidth / (2L * area.w));
            differ += picture.pixels[size_t(area.y + y) * picture.width + area.x + x] !=
                      expected[sy * displayWidth + sx];
        }
    }
    return differ;
}

bool resizeWindow(Display* x, Window window, int width, int height) {
    XResizeWindow(x, window, unsigned(width), unsigned(height));
    XSync(x, False);
    // The resize is only a request, so the size is polled for up to five seconds. True means the
    // window has the size, not that the program has redrawn it.
    return waitUntil(
        [&] {
            XWindowAttributes a;
            return XGetWindowAttributes(x, window, &a) && a.width == width && a.height == height;
        },
        5000, 10);
}
