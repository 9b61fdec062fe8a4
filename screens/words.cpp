/*
 * Cuts one line per pass off the front of the text until nothing remains, so empty text gives no
 * lines.
 */
#include "screens/words.h"

std::vector<std::string> wordLines(std::string_view text, size_t width) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        size_t cut = text.size();
        if (cut > width) {
            // The blank may stand at index width itself, so a word that exactly fills the line
            // stays whole.
            size_t blank = text.rfind(' ', width);
            cut = (blank == std::string_view::npos || blank == 0) ? width : blank;
        }
        lines.emplace_back(text.substr(0, cut));
        text.remove_prefix(cut);
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
    }
    return lines;
}
