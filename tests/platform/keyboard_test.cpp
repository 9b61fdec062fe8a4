/*
 * Checks how a typed line becomes a name or is refused, and that the key buffer returns keys first
 * in, first out.
 */
#include "platform/machine/keyboard.h"

#include <gtest/gtest.h>

namespace {

TEST(NameRules, TakeTheNameOrRefuseTheLine) {
    struct Case {
        const char* line;
        bool accepted;
        const char* name;
    };
    const Case cases[] = {
        {"CAT", true, "CAT"},
        {"   CAT   ", true, "CAT"},
        {"\t\nCAT", true, "CAT"},
        {"", true, ""},
        {"     ", true, ""},
        {"MY CAT", true, "MY CAT"},
        {"\"A, B\"", true, "A, B"}, // a quoted name keeps commas and spaces
        {"  \"  X \"  ", true, "  X "},
        {"\"OPEN", true, "OPEN"}, // an unclosed quote runs to the end
        {"\"A\"B", false, ""},    // text after the closing quote
        {"A,B", false, ""},
        {"CAT,", false, ""}, // a lone trailing comma
        {",", false, ""},
        {"C:\\PICS\\CAT", true, "C:\\PICS\\CAT"},
    };
    for (const Case& c : cases) {
        // Preset so that an accepted blank line must really empty the name to pass, not merely
        // leave it alone.
        std::string name = "unchanged";
        bool accepted = takeNameFromLine(c.line, name);
        EXPECT_EQ(accepted, c.accepted) << '[' << c.line << ']';
        // What a refused line leaves in the name is not pinned down here.
        if (c.accepted) {
            EXPECT_EQ(name, c.name) << '[' << c.line << ']';
        }
    }
}

TEST(KeyboardBuffer, KeepsKeysInOrder) {
    Keyboard k;
    // Taking from an empty buffer returns at once with a key marked not present.
    EXPECT_FALSE(k.take().present);
    // The letters cycle, so a lost or swapped key shows at the next comparison: i = 299 gives 299
    // % 26 = 13, an 'n'.
    for (int i = 0; i < 300; ++i)
        k.push(characterKey(uint8_t('a' + i % 26)));
    k.push(extendedKey(keys::f1));
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(k.take().character, 'a' + i % 26);
    // Extended keys share the one queue with characters, so F1 comes out only after all 300
    // letters.
    EXPECT_TRUE(isExtended(k.take(), keys::f1));
    EXPECT_TRUE(k.empty());
}

} // namespace
