// Libraries that one reader alone needs are loaded when that reader first runs, not when the
// program starts: a run that reads no such picture never pays for loading them and the
// libraries they bring. A build with no loader of shared objects (the WebAssembly one) links
// them instead, and finds their functions in its own table (linked_libraries.cpp).
#pragma once

#ifndef TG_LINKED_LIBRARIES
#include <dlfcn.h>
#endif

namespace pictures {

#ifdef TG_LINKED_LIBRARIES
// The linked function of that name, or null when the build links no such function.
void* linkedFunction(const char* name);
#endif

// The library by its shared-object name, loaded once and kept; null when it cannot be.
inline void* loadLibrary(const char* soname) {
#ifdef TG_LINKED_LIBRARIES
    return const_cast<char*>(soname);
#else
    return ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
#endif
}

// Finds the function `name` in the library as the type of `into`; false when it is missing.
template <typename Function> bool findFunction(void* library, const char* name, Function& into) {
#ifdef TG_LINKED_LIBRARIES
    (void)library;
    into = reinterpret_cast<Function>(linkedFunction(name));
#else
    into = reinterpret_cast<Function>(::dlsym(library, name));
#endif
    return into != nullptr;
}

} // namespace pictures
