// The view's options as convert and show take them: -z/--zoom, -c/--centre and -l/--lines, each
// value read by one rule and refused in one wording.
#pragma once

#include "library/pipeline.h" // View

#include <string>
#include <string_view>

// A whole decimal number and nothing else.
bool readNumber(std::string_view text, int& value);

// Sets the view from the value of option 'z', 'c' or 'l'; empty on success, else the usage
// error's line.
std::string readViewOption(int option, std::string_view value, View& view);
