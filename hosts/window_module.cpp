#include "hosts/window_module.h"

#include "hosts/no_window.h"
#include "platform/machine/runner.h"

#include <dlfcn.h>

#include <array>

std::unique_ptr<Host> openWindowHost(std::string& why) {
    if (!displayNamed(why))
        return nullptr;
    // Only from beside the program: a module found through the current directory or the
    // environment would run whatever code happened to be there.
    std::string directory = ownDirectory();
    if (directory.empty() || directory[0] != '/') {
        why = "the window host cannot be loaded: the program's own directory is unknown";
        return nullptr;
    }
    std::string path = directory + "/" + windowModuleName;
    // Bound at once, so that a module that does not fit this program says so here rather than
    // ending the program at its first call.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* error = ::dlerror();
        why = "the window host cannot be loaded (" + std::string(error ? error : path) + ")";
        return nullptr;
    }
    auto open = reinterpret_cast<OpenWindowEntry>(::dlsym(module, windowModuleEntry));
    if (!open) {
        why = "the window host cannot be loaded: " + path + " has no " + windowModuleEntry;
        return nullptr;
    }
    std::array<char, 512> cause{};
    Host* host = open(cause.data(), cause.size());
    if (!host)
        why = cause.data();
    return std::unique_ptr<Host>(host);
}
