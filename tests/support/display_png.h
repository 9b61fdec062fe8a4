// Pictures of the display as the headless host's `shot` writes them (640 x 400 RGB PNGs), read
// back as pixels and held against golden pictures.
#pragma once

#include "platform/machine/render.h"
#include "tests/support/colour_tolerance.h"
#include "tests/support/support.h"

#include <string>

// Reads a 640 x 400 PNG; false when the file is missing, broken or of another size.
bool readDisplayPng(const fs::path& path, DisplayImage& image);

// Compares the pixels of the PNG at `actual` with tests/golden/NAME.png; on a mismatch copies
// the actual picture beside the golden one as NAME.actual.png and fails, saying how many
// pixels differ and where the first one is.
void expectGoldenPng(const fs::path& actual, const std::string& goldenName);
