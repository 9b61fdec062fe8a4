// What the terminal sends, as the PC's keys and the mouse driver's position and buttons.
#include "hosts/terminal/host.h"
#include "hosts/terminal/input.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// In the tables here one half is always 0: a key with a character is {'a', 0}, and one without,
// such as F1, is {0, 59}.
struct Typed {
    uint8_t character, scanCode;
    bool operator==(const Typed&) const = default;
};
// GoogleTest prints failed comparisons through this. The casts to int make both bytes print as
// numbers; a uint8_t would go out as a raw character, so Esc would reach the log as a control byte
// and not as 27.
std::ostream& operator<<(std::ostream& out, const Typed& t) {
    return out << "(" << int(t.character) << ", " << int(t.scanCode) << ")";
}

// The keys the bytes give, fed at once or a byte at a time, with no wait given up.
std::vector<Typed> keysOf(std::string_view bytes, bool byteByByte = false) {
    InputDecoder decoder;
    std::vector<Typed> out;
    TerminalEvent e;
    // One feed can complete several events, so next is called until it has no more. Replies and
    // mouse reports are taken out too but not kept, which is why a test on keysOf cannot tell a
    // reply from nothing at all.
    auto drain = [&] {
        while (decoder.next(e)) {
            if (e.kind == TerminalEvent::Kind::key)
                out.push_back({e.key.character, e.key.scanCode});
        }
    };
    if (byteByByte) {
        for (char c : bytes) {
            // Asking for events after every single byte checks that an unfinished sequence gives
            // no early key and that its bytes are kept for the next feed.
            decoder.feed(std::string_view(&c, 1));
            drain();
        }
    } else {
        decoder.feed(bytes);
        drain();
    }
    // Only now may held bytes come out as keys of their own: a lone Esc at the end of the input
    // becomes {27, 0} here.
    decoder.giveUp();
    drain();
    return out;
}

TEST(TerminalKeys, SequencesOfXtermVt220AndTheLinuxConsoleGiveThePcsKeys) {
    // The number after the semicolon is 1 plus the modifier bits (Shift 1, Alt 2, Ctrl 4): 1;5C is
    // Ctrl and Right, 116, while Shift leaves Up at 72. UTF-8 text becomes code page 437, so
    // U+2591 is 176. Esc and a character in one read are Alt and that key. The literal for Alt and
    // 1 is in two pieces because a hex escape would take the 1 as another digit.
    struct Case {
        const char* bytes;
        Typed key;
    } cases[] = {
        {"\x1bOP", {0, 59}},
        {"\x1b[11~", {0, 59}},
        {"\x1b[[A", {0, 59}},
        {"\x1bOQ", {0, 60}},
        {"\x1b[[B", {0, 60}},
        {"\x1b[13~", {0, 61}},
        {"\x1bOS", {0, 62}},
        {"\x1b[14~", {0, 62}},
        {"\x1b[[D", {0, 62}},
        {"\x1b[15~", {0, 63}},
        {"\x1b[[E", {0, 63}},
        {"\x1b[17~", {0, 64}},
        {"\x1b[21~", {0, 68}},
        {"\x1b[23~", {0, 133}},
        {"\x1b[24~", {0, 134}},
        {"\x1b[A", {0, 72}},
        {"\x1bOA", {0, 72}},
        {"\x1b[B", {0, 80}},
        {"\x1b[C", {0, 77}},
        {"\x1b[D", {0, 75}},
        {"\x1bOD", {0, 75}},
        {"\x1b[H", {0, 71}},
        {"\x1b[1~", {0, 71}},
        {"\x1b[7~", {0, 71}},
        {"\x1bOH", {0, 71}},
        {"\x1b[F", {0, 79}},
        {"\x1b[4~", {0, 79}},
        {"\x1b[8~", {0, 79}},
        {"\x1b[5~", {0, 73}},
        {"\x1b[6~", {0, 81}},
        {"\x1b[2~", {0, 82}},
        {"\x1b[3~", {0, 83}},
        {"\x1b[1;2A", {0, 72}},
        {"\x1b[1;5C", {0, 116}},
        {"\x1b[1;3D", {0, 155}},
        {"\x1b[1;2P", {0, 84}},
        {"\x1b[15;5~", {0, 98}},
        {"\x1b[3;3~", {0, 163}},
        {"\x1b[Z", {0, 15}},
        {"\x1bOM", {13, 0}},
        {"\r", {13, 0}},
        {"\x7f", {8, 0}},
        {"\x08", {8, 0}},
        {"\t", {9, 0}},
        {"\x03", {3, 0}},
        {"a", {'a', 0}},
        {"Z", {'Z', 0}},
        {"\xc3\xa9", {130, 0}},
        {"\xe2\x96\x91", {176, 0}},
        {"\x1bx", {0, 45}},
        {"\x1b"
         "1",
         {0, 120}},
    };
    for (const Case& c : cases) {
        std::vector<Typed> want = {c.key};
        // The expected list has exactly one key, so an extra key fails as well as a wrong one.
        // Printing from the second byte keeps the leading Esc out of the log; for a one-byte case
        // that is the empty string.
        EXPECT_EQ(keysOf(c.bytes), want) << c.bytes + 1;
        EXPECT_EQ(keysOf(c.bytes, true), want) << "a byte at a time: " << c.bytes + 1;
    }
}

TEST(TerminalKeys, ALoneEscIsTheEscKeyOnlyWhenNothingFollowsSoon) {
    InputDecoder decoder;
    TerminalEvent e;
    decoder.feed("\x1b");
    // No event and holding() true together mean that bytes wait for a decision: the caller must
    // either feed more or give up.
    EXPECT_FALSE(decoder.next(e));
    EXPECT_TRUE(decoder.holding());
    decoder.feed("[A"); // the rest came in time: the Up key
    ASSERT_TRUE(decoder.next(e));
    EXPECT_EQ(e.key.scanCode, 72);
    decoder.feed("\x1b");
    EXPECT_FALSE(decoder.next(e));
    // The same Esc byte as before, but the wait ends with nothing after it, so it turns into
    // character 27 and the decoder holds nothing more.
    decoder.giveUp();
    ASSERT_TRUE(decoder.next(e));
    EXPECT_EQ(e.key.character, 27);
    EXPECT_FALSE(decoder.holding());

    // Esc before another sequence or a control key is a key of its own.
    std::vector<Typed> escThenF1 = {{27, 0}, {0, 59}};
    EXPECT_EQ(keysOf("\x1b\x1bOP"), escThenF1);
    std::vector<Typed> escThenEnter = {{27, 0}, {13, 0}};
    EXPECT_EQ(keysOf("\x1b\r"), escThenEnter);
    // Text and keys in one read keep their order; unknown sequences and the answers of the
    // terminal give no key.
    std::vector<Typed> mixed = {{'C', 0}, {0, 72}, {'T', 0}, {27, 0}};
    // Only C, Up, T and the final Esc count. That Esc comes out through the giveUp in keysOf,
    // since nothing follows it.
    EXPECT_EQ(keysOf("C\x1b[A\x1b[99~\x1b[?62;4c\x1b_Gi=31;OK\x1b\\T\x1b"), mixed);
    // Numbers of any length are read without overflowing; a modifier past those that
    // terminals send names no modifier.
    std::vector<Typed> longNumbers = {{0, 72}, {0, 72}, {'x', 0}};
    // The first two sequences still end in A and give a plain Up; the third is an unknown number
    // and gives nothing. The x shows that the decoder is back to reading text afterwards.
    EXPECT_EQ(keysOf("\x1bO55555555555555555555A\x1b[1;99999999999999999999A\x1b[55555555555555~x"),
              longNumbers);
}

TEST(TerminalKeys, AnswersToTheStartUpQueriesAreReplies) {
    for (const char* reply :
         {"\x1b[?62;4;22c", "\x1b_Gi=31;OK\x1b\\", "\x1b[6;16;8t", "\x1b[?1;0;256S"}) {
        InputDecoder decoder;
        TerminalEvent e;
        decoder.feed(reply);
        ASSERT_TRUE(decoder.next(e)) << reply + 1;
        EXPECT_EQ(e.kind, TerminalEvent::Kind::reply);
        // The reply keeps its Esc and its ending, which is the form the ability tests hand to
        // noteAnswer.
        EXPECT_EQ(e.reply, reply);
    }
}

// One report, and the driver's state expected after it. The x runs over 640 units even in the
// 320-pixel mode, so a cell is 8 by 8 units in both modes.
struct MouseCase {
    const char* bytes;
    VideoMode mode;
    int x, y;
    bool left, right;
};

TEST(TerminalMouse, ReportsBecomeTheDriversPositionAndButtons) {
    // A 100 x 30 terminal: the picture and the text screen are 80 x 25 cells from (11, 3).
    // Each case follows the one before in one driver.
    const MouseCase cases[] = {
        {"\x1b[<0;11;3M", VideoMode::colour320x200, 4, 4, true, false},
        {"\x1b[<32;50;15M", VideoMode::colour320x200, 316, 100, true, false},
        {"\x1b[<0;50;15m", VideoMode::colour320x200, 316, 100, false, false},
        {"\x1b[<2;90;27M", VideoMode::colour320x200, 636, 196, false, true},
        {"\x1b[<35;1;1M", VideoMode::colour320x200, 4, 4, false, false},      // outside: the edge
        {"\x1b[<64;60;10M", VideoMode::colour320x200, 396, 60, false, false}, // the wheel
        {"\x1b[M \x2e\x24", VideoMode::colour320x200, 28, 12, true, false},   // X10: (14, 4)
        {"\x1b[M#\x2e\x24", VideoMode::colour320x200, 28, 12, false, false},
        {"\x1b[<0;13;4M", VideoMode::text80x25, 16, 8, true, false},
    };
    auto mouse = std::make_unique<MouseDriver>();
    for (const MouseCase& c : cases) {
        InputDecoder decoder;
        TerminalEvent e;
        decoder.feed(c.bytes);
        ASSERT_TRUE(decoder.next(e)) << c.bytes + 1;
        ASSERT_EQ(e.kind, TerminalEvent::Kind::mouse);
        feedMouse(*mouse, e, c.mode, placeDisplay(c.mode, 100, 30));
        EXPECT_EQ(mouse->x, c.x) << c.bytes + 1;
        EXPECT_EQ(mouse->y, c.y) << c.bytes + 1;
        EXPECT_EQ(mouse->left, c.left) << c.bytes + 1;
        EXPECT_EQ(mouse->right, c.right) << c.bytes + 1;
    }
}

TEST(TerminalMouse, ThePositionKeepsToTheDriversLimits) {
    auto mouse = std::make_unique<MouseDriver>();
    // The report below would be (636, 196) without limits; both values are past the upper ones and
    // stop at 300 and 60.
    mouse->minX = 100, mouse->maxX = 300, mouse->minY = 50, mouse->maxY = 60;
    InputDecoder decoder;
    TerminalEvent e;
    decoder.feed("\x1b[<35;90;27M");
    ASSERT_TRUE(decoder.next(e));
    feedMouse(*mouse, e, VideoMode::colour320x200, placeDisplay(VideoMode::colour320x200, 100, 30));
    EXPECT_EQ(mouse->x, 300);
    EXPECT_EQ(mouse->y, 60);
}

} // namespace
