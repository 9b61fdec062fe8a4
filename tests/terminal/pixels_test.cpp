// Pictures in pixels: what the terminal's answers say it can show, where the picture goes,
// and the sixel and kitty encodings read back to the very pixels.
#include "ground/terminal_pixels.h"
#include "hosts/terminal/pixels.h"
#include "tests/support/display_png.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <zlib.h>

namespace {

// Gives the answers one by one, as a terminal sends them. `last` is overwritten each time, so it
// tells about the final answer only; with no answers it is false.
TerminalAbilities answered(std::vector<std::string> replies, bool& last) {
    TerminalAbilities a;
    last = false;
    for (const std::string& r : replies)
        last = noteAnswer(r, a);
    return a;
}

TEST(TerminalAbilities, PixelsOnlyWhereTheTerminalSaysSo) {
    // Both protocols need the cell size, the reply that begins with 6. Sixel also needs a 4 among
    // the device attributes, and a told register count must be large enough: 16 is refused, 1024
    // is taken, and no count at all is accepted. Kitty needs its OK and wins when both are there.
    struct Case {
        const char* what;
        std::vector<std::string> replies;
        PixelProtocol protocol;
    } cases[] = {
        {"plain VT220", {"\x1b[?62;1;6;22c"}, PixelProtocol::none},
        {"tmux", {"\x1b[?1;2c"}, PixelProtocol::none},
        {"sixel without a cell size", {"\x1b[?62;4;22c"}, PixelProtocol::none},
        {"sixel", {"\x1b[6;16;8t", "\x1b[?1;0;1024S", "\x1b[?62;4;22c"}, PixelProtocol::sixel},
        {"sixel, registers untold", {"\x1b[6;20;10t", "\x1b[?63;1;4c"}, PixelProtocol::sixel},
        {"sixel with 16 registers",
         {"\x1b[6;16;8t", "\x1b[?1;0;16S", "\x1b[?62;4c"},
         PixelProtocol::none},
        {"kitty", {"\x1b_Gi=31;OK\x1b\\", "\x1b[6;18;9t", "\x1b[?62;c"}, PixelProtocol::kitty},
        {"kitty refusing",
         {"\x1b_Gi=31;ENOTSUPPORTED:\x1b\\", "\x1b[6;18;9t", "\x1b[?62;c"},
         PixelProtocol::none},
        {"kitty and sixel",
         {"\x1b_Gi=31;OK\x1b\\", "\x1b[6;18;9t", "\x1b[?62;4c"},
         PixelProtocol::kitty},
    };
    for (const Case& c : cases) {
        bool last = false;
        TerminalAbilities a = answered(c.replies, last);
        EXPECT_EQ(choosePixels(a), c.protocol) << c.what;
        EXPECT_TRUE(last) << c.what << ": the device attributes end the answers";
    }
    // Starts as true, so that the false below must have been written by the call.
    bool last = true;
    TerminalAbilities a = answered({"\x1b[6;16;8t"}, last);
    EXPECT_FALSE(last);
    // The reply 6;16;8 names the height before the width; swapped, the picture would get the wrong
    // size.
    EXPECT_EQ(a.cellWidth, 8);
    EXPECT_EQ(a.cellHeight, 16);
    // Every query ends with the device attributes; the graphics query only when asked for.
    EXPECT_EQ(abilityQueries(true).substr(abilityQueries(true).size() - 3), "\x1b[c");
    // A program that does not understand the graphics query could show it as text, so it must be
    // absent when not asked for.
    EXPECT_EQ(abilityQueries(false).find("\x1b_G"), std::string::npos);
}

// The answers as one read gives them: run together, a key typed among them, the last perhaps
// still to come.
TEST(TerminalAbilities, AnswersReadTogetherAreTakenApart) {
    // In the cut-off rows the bytes so far already hold the 4 or the OK, but without the final c
    // or the closing Esc and backslash they must not count.
    struct Case {
        const char* what;
        std::string bytes;
        PixelProtocol protocol;
        bool last;
    } cases[] = {
        {"sixel, all at once", "\x1b[6;16;8t\x1b[?1;0;1024S\x1b[?62;4;22c", PixelProtocol::sixel,
         true},
        {"kitty, a key typed between", "\x1b_Gi=31;OK\x1b\\q\x1b[6;18;9t\x1b[?62;c",
         PixelProtocol::kitty, true},
        {"the device attributes not yet come", "\x1b[6;16;8t\x1b[?62;4", PixelProtocol::none,
         false},
        {"a graphics answer cut short", "\x1b[6;16;8t\x1b_Gi=31;OK", PixelProtocol::none, false},
    };
    for (const Case& c : cases) {
        TerminalAbilities a;
        EXPECT_EQ(noteAnswers(c.bytes, a), c.last) << c.what;
        EXPECT_EQ(choosePixels(a), c.protocol) << c.what;
    }
    // What may be asked, by the TERM name and by whether a multiplexer is known to be in between.
    // Either sign of one, the flag or a screen or tmux name, rules out the kitty question alone;
    // the linux console is asked nothing. An unset TERM is a null pointer and is asked everything.
    struct Asked {
        const char* term;
        bool multiplexed, ask, askKitty;
    } asked[] = {
        {"xterm-256color", false, true, true}, {"xterm-256color", true, true, false},
        {"screen.xterm", false, true, false},  {"tmux-256color", false, true, false},
        {"linux", false, false, false},        {nullptr, false, true, true},
    };
    for (const Asked& c : asked) {
        AbilityQuestions q = abilityQuestions(c.term, c.multiplexed);
        // Streaming a null char pointer is undefined, so the message puts words in its place.
        EXPECT_EQ(q.ask, c.ask) << (c.term ? c.term : "no TERM") << " " << c.multiplexed;
        EXPECT_EQ(q.askKitty, c.askKitty) << (c.term ? c.term : "no TERM") << " " << c.multiplexed;
    }
}

TEST(TerminalPixels, ThePictureIsAWholeMultipleOfItsSizeWithTheLastLineFree) {
    // First row: 100 x 29 usable cells of 8 x 16 are 800 x 464 pixels, room for twice 320 x 200.
    // That is 80 x 25 cells, with (100 - 80) / 2 = 10 columns and (29 - 25) / 2 = 2 lines before
    // it. In the third row 24 lines are 384 pixels, less than 400, so the scale falls to 1 and 200
    // pixels take 13 lines, the last one partly filled.
    struct Case {
        int columns, rows, cellWidth, cellHeight;
        PixelBox box;
    } cases[] = {
        {100, 30, 8, 16, {{10, 2, 80, 25}, 640, 400, 2, 16}},
        {80, 26, 8, 16, {{0, 0, 80, 25}, 640, 400, 2, 16}},
        {80, 25, 8, 16, {{20, 5, 40, 13}, 320, 200, 1, 16}}, // the last line stays free
        {200, 60, 10, 20, {{20, 4, 160, 50}, 1600, 1000, 5, 20}},
        {30, 10, 8, 16, {}}, // too small: half blocks
        {100, 30, 0, 0, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(placePixels(c.columns, c.rows, c.cellWidth, c.cellHeight), c.box)
            << c.columns << " x " << c.rows;
    }
}

// The picture a sixel string draws, read the way a terminal reads it.
struct SixelPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};
// Walks the string once with `at`, keeping the state a terminal would: the chosen register, the
// column x and the top row of the current band of six. Checks on the form are made on the way, so
// a malformed string fails here and not only in the caller's comparison.
SixelPicture readSixel(const std::string& s) {
    SixelPicture p;
    EXPECT_EQ(s.substr(0, 3), "\x1bP0");
    size_t at = s.find('q');
    EXPECT_NE(at, std::string::npos);
    ++at;
    std::map<int, uint32_t> registers;
    int colour = 0, x = 0, band = 0;
    // Stops on the first byte that is not a digit and gives 0 when there is none. The separators
    // are left to the callers, which step over them with ++at.
    auto readNumber = [&] {
        int n = 0;
        while (at < s.size() && isdigit(static_cast<unsigned char>(s[at])))
            n = n * 10 + (s[at++] - '0');
        return n;
    };
    while (at < s.size()) {
        char c = s[at];
        if (c == '\x1b')
            break;
        if (c == '"') {
            ++at;
            // The first two numbers are the pixel's aspect ratio and are skipped; width and height
            // follow. They must come before any sixel, because until then the height is 0 and
            // every pixel is dropped.
            readNumber(), ++at, readNumber(), ++at;
            p.width = readNumber();
            ++at;
            p.height = readNumber();
            // The top byte is set in no register's colour, so a pixel that nothing drew differs
            // even from black.
            p.pixels.assign(size_t(p.width) * p.height, 0xFF000000);
        } else if (c == '#') {
            ++at;
            colour = readNumber();
            // A number alone chooses a register; with more numbers it also defines it. The 2 says
            // that red, green and blue follow as percentages.
            if (at < s.size() && s[at] == ';') {
                ++at;
                EXPECT_EQ(readNumber(), 2);
                int rgb[3];
                for (int& v : rgb) {
                    ++at;
                    // From percent to 0..255, rounded: 50 gives (12750 + 50) / 100 = 128. A
                    // channel of 127 is also sent as 50, which is why comparisons need a
                    // tolerance.
                    v = (readNumber() * 255 + 50) / 100;
                }
                EXPECT_EQ(registers.count(colour), 0u) << "register " << colour << " set twice";
                registers[colour] =
                    uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]);
            }
        } else if (c == '$') {
            // Back to the left edge of the same band, so that the next colour can be drawn over
            // the gaps the last one left.
            x = 0, ++at;
        } else if (c == '-') {
            x = 0, band += 6, ++at;
        } else {
            int count = 1;
            // A run: the count comes first, then the one sixel character to repeat.
            if (c == '!') {
                ++at;
                count = readNumber();
                c = s[at];
            }
            ++at;
            // Six pixels from top to bottom, lowest bit first: '?' is 0 and draws nothing, 'A' is
            // 2 and draws the second row, '~' is 63 and draws all six.
            int bits = c - 63;
            for (int i = 0; i < count; ++i, ++x) {
                for (int k = 0; k < 6; ++k) {
                    // The last band may reach below the picture: 31 rows are five bands and one
                    // row more. A register that was never defined makes at() throw, which fails
                    // the test.
                    if ((bits >> k & 1) && band + k < p.height && x < p.width)
                        p.pixels[size_t(band + k) * p.width + x] = registers.at(colour);
                }
            }
        }
    }
    EXPECT_EQ(s.substr(s.size() - 2), "\x1b\\");
    return p;
}

// The encodings keep each channel to within 2 of its value.
bool near(uint32_t a, uint32_t b) {
    return nearColour(a, b, 2);
}

// The same seed gives the same picture on every run, since mt19937's sequence is fixed by the
// standard, so a failure can be repeated.
std::vector<uint32_t> randomPicture(int width, int height, int colours, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint32_t> palette(static_cast<size_t>(colours));
    for (uint32_t& c : palette)
        c = random() & 0xFFFFFF;
    std::vector<uint32_t> pixels(size_t(width) * height);
    for (uint32_t& p : pixels)
        p = palette[random() % colours];
    return pixels;
}

TEST(TerminalPixels, ASixelPictureReadsBackToItsPixels) {
    std::vector<uint32_t> pixels = randomPicture(40, 31, 258, 3); // past 256: some share
    // The whole picture, then a part that neither starts on a multiple of six nor has a height
    // that is one. Its row 0 is row 7 of the source, hence y + first below.
    for (auto [first, end] : {std::pair{0, 31}, {7, 20}}) {
        SixelPicture read = readSixel(sixelImage(pixels, 40, first, end));
        ASSERT_EQ(read.width, 40);
        ASSERT_EQ(read.height, end - first);
        int wrong = 0;
        for (int y = 0; y < read.height; ++y) {
            for (int x = 0; x < 40; ++x)
                wrong += !near(read.pixels[size_t(y) * 40 + x], pixels[size_t(y + first) * 40 + x]);
        }
        // Two colours of 258 have no register of their own.
        EXPECT_LT(wrong, 40 * read.height / 50) << first << ".." << end;
    }
    // With 200 colours each can have its own register, so here not a single pixel may be off.
    std::vector<uint32_t> few = randomPicture(64, 12, 200, 4);
    SixelPicture read = readSixel(sixelImage(few, 64, 0, 12));
    for (size_t i = 0; i < few.size(); ++i)
        ASSERT_TRUE(near(read.pixels[i], few[i])) << i;
}

TEST(TerminalPixels, AKittyPictureCarriesItsPixelsCompressedInChunks) {
    std::vector<uint32_t> pixels = randomPicture(64, 40, 16, 5);
    std::string s = kittyImage(pixels, 64, 40);
    std::string payload;
    bool firstChunk = true, ended = false;
    // One round for each chunk: the introducer, the keys, a semicolon, the base64 text and the
    // closing Esc and backslash. The next chunk must begin right after that, or the check at the
    // top fails.
    for (size_t at = 0; at < s.size();) {
        ASSERT_EQ(s.substr(at, 3), "\x1b_G");
        size_t end = s.find("\x1b\\", at);
        ASSERT_NE(end, std::string::npos);
        std::string chunk = s.substr(at + 3, end - at - 3);
        size_t semicolon = chunk.find(';');
        std::string keys = chunk.substr(0, semicolon);
        if (firstChunk) {
            // Compared only up to m, whose value depends on whether more chunks follow.
            EXPECT_EQ(keys.substr(0, keys.find(",m=")), "a=T,f=24,o=z,i=1,p=1,q=2,C=1,s=64,v=40");
        }
        // The kitty protocol allows at most 4096 bytes of base64 in a chunk; the keys and the
        // semicolon do not count.
        EXPECT_LE(chunk.size() - semicolon - 1, 4096u);
        // Overwritten by each chunk, so after the loop it tells whether the last one carried m=0.
        // Without that a terminal would go on waiting for data.
        ended = keys.find("m=0") != std::string::npos;
        payload += chunk.substr(semicolon + 1);
        firstChunk = false;
        at = end + 2;
    }
    EXPECT_TRUE(ended);
    // Without a number the picture replaces none shown before it.
    std::string unnumbered = "\x1b_Ga=T,f=24,o=z,q=2,C=1,s=64,v=40,";
    EXPECT_EQ(kittyImage(pixels, 64, 40, 0).substr(0, unnumbered.size()), unnumbered);
    std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<uint8_t> packed;
    uint32_t acc = 0;
    int bitsHeld = 0;
    for (char c : payload) {
        if (c == '=')
            break;
        // A digit's place in the string is its value. Each adds six bits, and a byte is taken as
        // soon as eight are held: T and W, 19 and 22, make twelve bits, whose top eight are 77,
        // with four left over. Older bits shifted out of acc have already been used.
        acc = acc << 6 | uint32_t(digits.find(c));
        bitsHeld += 6;
        if (bitsHeld >= 8) {
            bitsHeld -= 8;
            packed.push_back(uint8_t(acc >> bitsHeld));
        }
    }
    std::vector<uint8_t> rgb(pixels.size() * 3);
    uLongf size = uLongf(rgb.size());
    // uncompress takes the room in `size` and leaves the length it wrote there. Too much data
    // fails this check, too little the next.
    ASSERT_EQ(uncompress(rgb.data(), &size, packed.data(), uLong(packed.size())), Z_OK);
    ASSERT_EQ(size, rgb.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        uint32_t c = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
        // Exact, unlike the sixel test: the channels are sent as whole bytes and zlib loses
        // nothing.
        ASSERT_EQ(c, pixels[i]) << i;
    }
}

TEST(TerminalPixels, SixelsSendOnlyTheLinesOfCellsThatChanged) {
    auto m = std::make_unique<Machine>();
    m->video.setMode(VideoMode::colour320x200);
    loadDefaultPalette(m->video.dac);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x)
            m->video.frame[size_t(y) * 320 + x] = uint8_t(x ^ y);
    }
    PixelBox box = placePixels(100, 30, 8, 16); // 640 x 400 from (10, 2)
    PixelPainter painter(PixelProtocol::sixel);
    std::string whole, again, line;
    painter.paint(*m, box, whole);
    EXPECT_EQ(whole.substr(0, 7), "\x1b[3;11H");
    EXPECT_EQ(readSixel(whole.substr(7)).height, 400);
    painter.paint(*m, box, again);
    // The painter remembers what it last sent, so an unchanged picture costs no bytes.
    EXPECT_EQ(again, "");
    m->video.fill(100, 40, 103, 43, 7); // rows 80..87 of the picture: the sixth line of cells
    painter.paint(*m, box, line);
    EXPECT_EQ(line.substr(0, 7), "\x1b[8;11H");
    EXPECT_EQ(readSixel(line.substr(7)).height, 16);
    EXPECT_LT(line.size() * 10, whole.size());
}

} // namespace
