/*
 * Serves runs without a window: it explains why no display is available, and gives the program a
 * host that has no keys and prints its last text screen. The screen goes to standard output and
 * the notes about files to standard error, so redirected output holds the screen alone.
 */
#include "hosts/no_window.h"

#include "hosts/file_note.h"
#include "hosts/screen_text.h"
#include "platform/failure.h"

#include <cstdio>
#include <cstdlib>

namespace {

// An unset variable reads as empty, so the callers treat unset and empty alike; a std::string must
// not be built from the null that getenv returns.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

bool displayNamed(std::string& why) {
    if (!environment("SDL_VIDEODRIVER").empty() || !environment("WAYLAND_DISPLAY").empty() ||
        !environment("DISPLAY").empty())
        return true;
    // Both display variables are empty here, so this gives the "unset" wording.
    why = noDisplayCause("");
    return false;
}

// With DISPLAY at :0, no Wayland name and the error "refused", the result is: no display could be
// opened at DISPLAY ":0" (refused). When both are set, they are joined by "or".
std::string noDisplayCause(const std::string& systemError) {
    std::string x = environment("DISPLAY"), wayland = environment("WAYLAND_DISPLAY");
    if (x.empty() && wayland.empty())
        return "no display: DISPLAY and WAYLAND_DISPLAY unset";
    std::string where;
    if (!x.empty())
        where = "DISPLAY \"" + x + "\"";
    if (!wayland.empty())
        where += (where.empty() ? "" : " or ") + std::string("WAYLAND_DISPLAY \"") + wayland + "\"";
    std::string cause = "no display could be opened at " + where;
    return systemError.empty() ? cause : cause + " (" + systemError + ")";
}

// Waiting would never end, so the poll is a failure; runWithHost answers a PlatformFailure with
// the stop screen and programEnding, which prints it.
void NoWindowHost::keyPollEmpty(Machine&) {
    platformFailure("no key can come: there is no window");
}

void NoWindowHost::programEnding(Machine& m, int) {
    printTextScreen(m);
}

void NoWindowHost::fileWritten(Machine&, const WrittenFile& file) {
    std::fprintf(stderr, "tesseragrapher: %s\n", writtenFileNote(file).c_str());
}

void NoWindowHost::pictureRefused(Machine&, const std::string& hostPath) {
    std::fprintf(stderr, "tesseragrapher: %s\n", refusedPictureNote(hostPath).c_str());
}

void printTextScreen(const Machine& m) {
    // In a graphics mode the text is empty and nothing is printed.
    std::fputs(textScreenLines(m.video).c_str(), stdout);
    std::fflush(stdout);
}
