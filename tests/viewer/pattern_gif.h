// Test pictures with a known pattern, written as GIF87a files with no extension blocks.
#pragma once

#include <filesystem>

// A 320 x 200 picture whose pixel (x, y) has colour index patternIndex(x, y), with the colour
// table of patternColour (levels 0..63, written as 8-bit levels that give them back).
bool writePatternGif(const std::filesystem::path& path);
