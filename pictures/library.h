// Libraries that one reader alone needs are loaded when that reader first runs, not when the
// program starts: a run that reads no such picture never pays for loading them and the
// libraries they bring. A build with no loader of shared objects (the WebAssembly one) links
// them instead, and finds their functions in its own table (linked_libraries.cpp).
#pragma once

#ifndef TG_LINKED_LIBRARIES
#include <dlfcn.h>
#endif

#include <tuple>
#include <utility>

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

// One function a reader takes from the library it loads: its name there, and the member of the
// reader's table of functions (Loader, a struct of function pointers) that holds it.
template <typename Loader, typename Function>
using LoadedFunction = std::pair<const char*, Function Loader::*>;

// Loader with every function of `table` (a tuple of LoadedFunction) found in the library
// `soname`; all null when the library or any one of them is missing, so that the reader can tell
// that it cannot run by any one of them.
template <typename Loader, typename... Functions>
Loader loadFunctions(const char* soname,
                     const std::tuple<LoadedFunction<Loader, Functions>...>& table) {
    Loader loader{};
    void* library = loadLibrary(soname);
    bool found =
        library != nullptr &&
        std::apply(
            [&](const auto&... function) {
                return (findFunction(library, function.first, loader.*function.second) && ...);
            },
            table);
    return found ? loader : Loader{};
}

} // namespace pictures
