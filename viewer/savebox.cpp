#include "viewer/savebox.h"

#include "platform/platform.h"
#include "screens/words.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

// The failure box spans columns 3..38 of the 40-column grid, its text a blank inside each edge.
constexpr int16_t noticeColumn = 3;
constexpr int16_t noticeWidth = 36;
constexpr size_t textWidth = noticeWidth - 2;

// One row of the box: the text centred, blanks to both edges (the blanks paint colour 0).
std::string centred(std::string_view text) {
    size_t before = (noticeWidth - text.size()) / 2;
    std::string row(noticeWidth, ' ');
    row.replace(before, text.size(), text);
    return row;
}

} // namespace

void showSaveFailure(const std::string& why) {
    std::vector<std::string> rows = {"", "NOT SAVED:"};
    for (std::string& line :
         wordLines(why.empty() ? "the file could not be written" : why, textWidth))
        rows.push_back(line);
    for (const char* text : {"", "PRESS A KEY", ""})
        rows.emplace_back(text);
    // Centred on the wait box, which it covers; at most the 25 rows of the grid.
    int16_t firstRow = int16_t(std::max(1, 13 - int(rows.size()) / 2));
    for (size_t i = 0; i < rows.size() && firstRow + int(i) <= 25; ++i) {
        placeCursor(int16_t(firstRow + i), noticeColumn);
        printText(centred(rows[i]), false);
    }
    while (!pollKey().present) {
    }
}
