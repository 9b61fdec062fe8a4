// The program in a web page: the web host, the decoder built in, and the functions the page
// calls (its keys, and a test's dump of the screen).
#include "hosts/run.h"
#include "hosts/snapshots.h"
#include "hosts/web/keymap.h"
#include "hosts/web/web_host.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>

namespace {

WebHost* running = nullptr;

} // namespace

extern "C" {

// A key going down in the page; true when it is a PC key, which the page then keeps from the
// browser (F5 changes the colour registers and does not reload the page).
EMSCRIPTEN_KEEPALIVE int tgKey(const char* key, int ctrl, int alt) {
    KeyPress pc = pcKeyForBrowserKey(key, ctrl != 0, alt != 0);
    if (!pc.present)
        return 0;
    if (running)
        machine().keyboard.push(pc);
    return 1;
}

// The raw screen as the headless host's `dump` writes it, into the file at `path`.
EMSCRIPTEN_KEEPALIVE void tgDump(const char* path) {
    writeDump(path, machine());
}

// How many key polls found nothing, and whether keys wait: the program has taken every key it
// was given when none waits and the count has moved on since.
EMSCRIPTEN_KEEPALIVE double tgEmptyPolls() {
    return running ? double(running->emptyPolls) : -1;
}
EMSCRIPTEN_KEEPALIVE int tgKeysWaiting() {
    return machine().keyboard.empty() ? 0 : 1;
}

} // extern "C"

int main() {
    static WebHost host;
    running = &host;
    machine().linkedPrograms = {runLinkedProgram, nullptr};
    // After Asyncify's unwinding main's own return value would be lost.
    std::exit(runWithHost(host));
}
