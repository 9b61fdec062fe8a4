#include "loader/prompt.h"

#include "loader/header.h"
#include "platform/platform.h"
#include "screens/screens.h"
#include "state/state.h"

namespace {

constexpr int16_t promptRow = 19;
constexpr int16_t fieldColumn = 24;
constexpr int16_t listingSlots = 40;
constexpr const char* notFoundText = "           File not found";
constexpr const char* fieldBlank = "                         ";
constexpr const char* emptySlot = "        ";

void placeSlotCursor(int16_t k) {
    placeCursor(int16_t(21 + k / 8), int16_t(1 + 10 * (k % 8)));
}

// The grid of up to 40 matching names; slots that no name fills are blanked, so nothing of a
// longer earlier listing survives.
void listMatches() {
    std::string current = findFirstFile(pictureSpec).name;
    int16_t k = 0;
    while (!current.empty() && k != listingSlots) {
        placeSlotCursor(k);
        printText(listingSlot(current), false);
        current = findNextFile();
        ++k;
    }
    if (current.empty()) {
        for (; k < listingSlots; ++k) {
            placeSlotCursor(k);
            printText(emptySlot, false);
        }
    }
    placeCursor(promptRow, fieldColumn);
    printText(fieldBlank, false);
    placeCursor(promptRow, fieldColumn);
}

void showNotFound() {
    placeCursor(promptRow, fieldColumn);
    printText(notFoundText, true);
}

} // namespace

std::string listingSlot(const std::string& fileName) {
    std::string bare =
        fileName.size() > 4 ? fileName.substr(0, fileName.size() - 4) : std::string{};
    return (bare + "        ").substr(0, 8);
}

Stage promptForPicture() {
    placeCursor(promptRow, 1);
    printText("Enter Filename (.GIF): ", false);
    placeCursor(promptRow, 52);
    printText("('?' or wildcards for list)", false);
    placeCursor(promptRow, fieldColumn);
    for (;;) {
        std::string name = readLine();
        if (name.empty())
            showClosingScreen();
        if (name == "?")
            name = "*";
        // A '?' is a wildcard as much as '*': a name holding either lists what matches,
        // rather than being taken for a file of that very name.
        bool wildcard = name.find_first_of("*?") != std::string::npos;
        pictureName = name;
        pictureSpec = name + ".GIF";
        FileSearch search = findFirstFile(pictureSpec);
        if (search.failed) {
            showNotFound();
        } else if (wildcard) {
            listMatches();
            continue;
        } else if (search.name.empty()) {
            showNotFound();
        } else {
            return Stage{readPictureHeader};
        }
        placeCursor(promptRow, fieldColumn);
    }
}
