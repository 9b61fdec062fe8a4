// A picture named on a command line, read as the ANSI picture it is or the one convert makes
// of it: the one way show and render take what they are given.
#pragma once

#include "ansiview/picture.h"
#include "library/load.h" // View, Placement

#include <cstddef>
#include <string>

// A picture from standard input is held whole, as convert holds one.
inline constexpr size_t largestPipedPicture = size_t{128} << 20;

// Reads the picture at `path` (a file, or a pipe or device read whole first): an ANSI
// picture as ANSI.SYS reads it, any picture the readers know by its first bytes converted for
// `view` and `placement` as convert converts it. False with the reason when it cannot be.
bool readPicture(const std::string& path, const View& view, const Placement& placement,
                 AnsiPicture& picture, std::string& why);
