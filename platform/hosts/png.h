#pragma once

#include "platform/machine/render.h"

#include <string>

// Writes the image as an 8-bit RGB PNG; false (and errno's meaning in `why`) when it cannot.
bool writePng(const std::string& path, const DisplayImage& image, std::string& why);
