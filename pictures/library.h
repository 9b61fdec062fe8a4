// Libraries that one reader alone needs are loaded when that reader first runs, not when the
// program starts: a run that reads no such picture never pays for loading them and the
// libraries they bring.
#pragma once

#include <dlfcn.h>

namespace pictures {

// The library by its shared-object name, loaded once and kept; null when it cannot be.
inline void* loadLibrary(const char* soname) {
    return ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
}

// Finds the function `name` in the library as the type of `into`; false when it is missing.
template <typename Function> bool findFunction(void* library, const char* name, Function& into) {
    into = reinterpret_cast<Function>(::dlsym(library, name));
    return into != nullptr;
}

} // namespace pictures
