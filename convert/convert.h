// One picture to one output file, and a batch of them spread over processes.
#pragma once

#include "ansiview/sauce.h"
#include "convert/options.h"
#include "ground/safe_file.h"

#include <string>

// Loads the picture into a fresh conversion, sets up the view and writes the output.
Written convertPicture(const std::string& picture, const Options& options);

// The bytes of the ANSI picture of `picture` for `view`, placed on the screen as `placement`
// asks, with a SAUCE record of today's date when `sauce` is given (its lines are the view's);
// false with a reason when it cannot be read. Made through the library's face.
bool ansiPictureOf(const std::string& picture, const View& view, std::string& bytes,
                   std::string& why, const Placement& placement = {},
                   const SauceFields* sauce = nullptr);
