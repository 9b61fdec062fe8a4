// tesseragrapher: the program on the emulated PC, shown in a window. The current directory is
// the DOS current directory. With no display to open a window on, the PC has no adapter for
// the 256-colour mode: the program says so, and the screen is printed to the terminal.
#define SDL_MAIN_HANDLED
#include "platform/hosts/run.h"
#include "platform/hosts/sdl/window_host.h"

#if defined(__SANITIZE_ADDRESS__)
// SDL opens a D-Bus connection that it never closes; the sanitizer build reports only ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
#endif

int main() {
    Machine& m = machine();
    WindowHost host;
    std::string why;
    if (!host.open(why)) {
        m.hasVga = false;
        m.noVgaReason = why;
    }
    return runWithHost(host);
}
