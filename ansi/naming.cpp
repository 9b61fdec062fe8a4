/*
 * Maps an index to a file ending and walks the indexes upward until the search finds no such file.
 */
#include "ansi/naming.h"

#include "platform/platform.h"

std::string outputEnding(int16_t n) {
    if (n == 0)
        return ".ANS";
    int16_t counter = n - 1; // 0..99
    // n = 10 gives counter 9 and ".AN9", n = 11 gives ".A10": three characters either way.
    return (counter <= 9 ? ".AN" : ".A") + std::to_string(counter);
}

bool dosNameInUse(const std::string& name) {
    return !findFirstFile(name).name.empty();
}

int16_t firstFreeEnding(const std::string& pictureName, int16_t first, NameInUse inUse) {
    for (int16_t n = first; n < outputEndingCount; ++n) {
        if (!inUse(pictureName + outputEnding(n)))
            return n;
    }
    return -1;
}

std::string chooseOutputName(const std::string& pictureName) {
    int16_t n = firstFreeEnding(pictureName, 0);
    return n < 0 ? std::string{} : pictureName + outputEnding(n);
}
