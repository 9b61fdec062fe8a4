// Text broken into lines between words, for messages whose length the program does not know.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Lines of at most `width` characters, each broken at the last blank that lets it fit, so that
// no word is split unless it is longer than a line by itself; the blanks at a break are dropped.
std::vector<std::string> wordLines(std::string_view text, size_t width);
