// Names in a host directory found without regard to the case of their letters, as the DOS
// file services find them and as the commands count a name as taken.
#pragma once

#include <string>
#include <string_view>

// `name` in `directory`, with one slash between them (none added after a trailing one).
std::string joinPath(const std::string& directory, std::string_view name);

// Whether two names are the same in any case of their ASCII letters.
bool sameNameInAnyCase(std::string_view a, std::string_view b);

// The entry of `directory` that has this name in any case of its letters (the exact spelling
// first, without reading the directory), or empty when there is none.
std::string entryInAnyCase(const std::string& directory, std::string_view name);
// The same in the directory open as `directory`.
std::string entryInAnyCaseAt(int directory, std::string_view name);
