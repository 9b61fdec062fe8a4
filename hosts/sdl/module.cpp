// The window module's entry point (hosts/window_module.h).
#include "hosts/sdl/window_host.h"
#include "hosts/window_module.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

// Returns an opened host that the caller then owns, or null with the cause in `why`. On success
// `why` is left untouched.
extern "C" __attribute__((visibility("default"))) Host* tesseragrapher_open_window(char* why,
                                                                                   size_t whySize) {
    // Stops the build if this signature and the type the loader calls it through drift apart.
    static_assert(std::is_same_v<decltype(&tesseragrapher_open_window), OpenWindowEntry>);
    auto host = std::make_unique<WindowHost>();
    std::string cause;
    if (host->open(cause))
        return host.release();
    if (whySize > 0) {
        // A long cause is cut to leave room for the ending zero: a buffer of 8 holds 7 characters.
        size_t n = std::min(cause.size(), whySize - 1);
        std::memcpy(why, cause.data(), n);
        why[n] = '\0';
    }
    return nullptr;
}
