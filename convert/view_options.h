// The view's options as convert and show take them: -z/--zoom, -c/--centre and -l/--lines, each
// value read by one rule and refused in one wording, and the library's context that holds them.
#pragma once

#include "library/pipeline.h"  // View
#include "library/placement.h" // Placement
#include "library/tesseragrapher.h"

#include <memory>
#include <string>
#include <string_view>

// A whole decimal number and nothing else.
bool readNumber(std::string_view text, int& value);

// Sets the view from the value of option 'z', 'c' or 'l'; empty on success, else the usage
// error's line.
std::string readViewOption(int option, std::string_view value, View& view);

// A context of the library's face set to the view and the placement, freed with it; null, with
// why, when there is no memory for one. The options were checked as they were read, so the face
// refuses none of them.
using FaceContext = std::unique_ptr<tg_context, void (*)(tg_context*)>;
FaceContext faceContextFor(const View& view, const Placement& placement, std::string& why);
