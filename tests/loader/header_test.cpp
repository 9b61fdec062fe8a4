// The header reader on small files made here, read from a temporary directory through the
// machine's DOS file services. A refused file would end the process through the picture-error
// screen, so refusals are checked here through checkPictureHeader and end to end in
// refusal_test.cpp.
#include "loader/capture.h"
#include "loader/header.h"
#include "platform/machine/machine.h"
#include "state/state.h"
#include "tests/loader/gif_bytes.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// readHeader opens and closes this channel itself for checkPictureHeader, then uses the same
// number to see that readPictureHeader has left nothing open.
constexpr int16_t pictureChannel = 2;
// It is not black, so an entry that was never written can be told from one loaded as zeros past
// the end of the file.
constexpr Colour marker{5, 6, 7};
// This index and the next lie beyond the tables of 2 to 8 entries whose extremes are tested, so
// finding them afterwards means that nothing was set.
constexpr int16_t markerBrightest = 77;
constexpr int16_t markerDarkest = 88;

// What an earlier picture left: every entry the marker colour.
void leaveEarlierPicture() {
    GifPalette.fill(marker);
    brightestIndex = markerBrightest;
    darkestIndex = markerDarkest;
    // 99 is not of the form 2^n - 1, so no size field can give it.
    paletteLastIndex = 99;
}

// Checks the file as readPictureHeader does; an accepted file is then read again by
// readPictureHeader itself, which must go on to decoding with the file closed.
HeaderCheck readHeader(const Bytes& file) {
    TempDir dir;
    fs::path path = dir.work / "PIC.GIF";
    writeFile(path, file);
    pictureSpec = path.string();
    // The globals must be marked before the check, since reading the header also loads the palette
    // and its indices into them.
    leaveEarlierPicture();
    openBinaryFile(pictureSpec, pictureChannel);
    PictureFileReads reads;
    HeaderCheck check = checkPictureHeader(reads);
    // The channel is freed here because readPictureHeader opens the file itself.
    closeFile(pictureChannel);
    if (check == HeaderCheck::accepted) {
        // Marking the globals again wipes what the first reading loaded. What the tests look at
        // after an accepted file therefore comes from readPictureHeader alone.
        leaveEarlierPicture();
        Stage next = readPictureHeader();
        EXPECT_EQ(next.run, &decodeAndCapture);
        EXPECT_FALSE(machine().files.isOpen(pictureChannel));
    }
    return check;
}

const char* checkName(HeaderCheck check) {
    switch (check) {
    case HeaderCheck::accepted:
        return "accepted";
    case HeaderCheck::noImageSeparator:
        return "no image separator";
    case HeaderCheck::imageTooLarge:
        return "image too large";
    }
    // Reached only by a value outside the enumeration. With no default above, a compiler can warn
    // when a new result is not named.
    return "?";
}

// Sizes are compared as signed 16-bit numbers. A screen width of 32768 is -32768, so even a
// 1-pixel image is too large for it, while an image 32768 wide passes on a screen of 320. With
// 65535 on both sides, -1 is not larger than -1.
TEST(HeaderCheck, TheSeparatorAndTheSignedSizesDecide) {
    struct Case {
        const char* what;
        Bytes file;
        HeaderCheck check;
    };
    const Bytes table2 = rampTable(2);
    // With flags 0x81 the reader takes 12 table bytes where 6 exist, swallows the first 6 of the
    // descriptor, and finds the high byte of the width, 0, instead of 44. With four entries under
    // 0x80 it finds the first byte of entry 2, which is 2. In the last case the image height lies
    // past the end and reads as 0, which is still larger than a screen height of -1. Most files
    // stop at the descriptor, as the header check needs no image data.
    const Case cases[] = {
        {"image right after the global table",
         screenDescriptor(4, 4, 0x80) + table2 + imageDescriptor(4, 4, 0) + onePixelData(),
         HeaderCheck::accepted},
        {"image right after the screen descriptor",
         screenDescriptor(4, 4, 0x00) + imageDescriptor(4, 4, 0), HeaderCheck::accepted},
        {"graphic control extension first",
         screenDescriptor(4, 4, 0x80) + table2 + graphicControl() + imageDescriptor(4, 4, 0),
         HeaderCheck::noImageSeparator},
        {"comment first",
         screenDescriptor(4, 4, 0x80) + table2 + comment() + imageDescriptor(4, 4, 0),
         HeaderCheck::noImageSeparator},
        {"application extension first",
         screenDescriptor(4, 4, 0x80) + table2 + loopExtension() + imageDescriptor(4, 4, 0),
         HeaderCheck::noImageSeparator},
        {"trailer where the image should be", screenDescriptor(4, 4, 0x80) + table2 + Bytes{0x3B},
         HeaderCheck::noImageSeparator},
        {"table shorter than its size field says",
         screenDescriptor(4, 4, 0x81) + table2 + imageDescriptor(4, 4, 0),
         HeaderCheck::noImageSeparator},
        {"table longer than its size field says",
         screenDescriptor(4, 4, 0x80) + rampTable(4) + imageDescriptor(4, 4, 0),
         HeaderCheck::noImageSeparator},
        {"320 x 200 image on a 320 x 200 screen",
         screenDescriptor(320, 200, 0x80) + table2 + imageDescriptor(320, 200, 0),
         HeaderCheck::accepted},
        {"321 pixels wide on a 320 x 200 screen",
         screenDescriptor(320, 200, 0x80) + table2 + imageDescriptor(321, 200, 0),
         HeaderCheck::imageTooLarge},
        {"201 rows tall on a 320 x 200 screen",
         screenDescriptor(320, 200, 0x80) + table2 + imageDescriptor(320, 201, 0),
         HeaderCheck::imageTooLarge},
        {"small image far outside the screen",
         screenDescriptor(320, 200, 0x80) + table2 + imageDescriptor(10, 10, 0, 65000, 65000),
         HeaderCheck::accepted},
        {"screen 32768 wide is negative",
         screenDescriptor(32768, 10, 0x80) + table2 + imageDescriptor(1, 1, 0),
         HeaderCheck::imageTooLarge},
        {"screen 65535 tall is -1",
         screenDescriptor(10, 65535, 0x80) + table2 + imageDescriptor(1, 1, 0),
         HeaderCheck::imageTooLarge},
        {"image 32768 wide is negative",
         screenDescriptor(320, 200, 0x80) + table2 + imageDescriptor(32768, 1, 0),
         HeaderCheck::accepted},
        {"screen and image 65535 x 65535",
         screenDescriptor(65535, 65535, 0x80) + table2 + imageDescriptor(65535, 65535, 0),
         HeaderCheck::accepted},
        {"the signature is not read",
         Bytes{'P', 'N', 'G', '!', '!', '!'} + word(4) + word(4) + Bytes{0, 0, 0} +
             imageDescriptor(4, 4, 0),
         HeaderCheck::accepted},
        // Past the end of the file everything reads as 0.
        {"empty file", Bytes{}, HeaderCheck::noImageSeparator},
        {"file ends in the screen descriptor", Bytes{'G', 'I', 'F', '8', '9', 'a', 4},
         HeaderCheck::noImageSeparator},
        {"file ends inside the global table", screenDescriptor(4, 4, 0x81) + rampTable(3),
         HeaderCheck::noImageSeparator},
        {"file ends after the separator", screenDescriptor(4, 4, 0x00) + Bytes{44},
         HeaderCheck::accepted},
        {"file ends inside the image sizes, screen negative",
         screenDescriptor(4, 65535, 0x00) + Bytes{44, 0, 0, 0, 0, 1, 0},
         HeaderCheck::imageTooLarge},
    };
    for (const Case& c : cases) {
        HeaderCheck check = readHeader(c.file);
        EXPECT_EQ(check, c.check) << c.what << ": " << checkName(check);
    }
}

// Sets each table entry 0..lastIndex from the file bytes, and the marker above.
std::array<Colour, 256> paletteFrom(const Bytes& tableBytes) {
    std::array<Colour, 256> palette;
    palette.fill(marker);
    // Only whole triples are taken: 6 bytes fill entries 0 and 1, and an empty table leaves the
    // marker everywhere.
    for (size_t i = 0; i < palette.size() && 3 * i + 2 < tableBytes.size(); ++i) {
        for (size_t c = 0; c < 3; ++c)
            palette[i][c] = int16_t(tableBytes[3 * i + c] >> 2);
    }
    return palette;
}

TEST(HeaderCheck, SizeFieldsAndTheTableThatIsLoaded) {
    struct Case {
        const char* what;
        Bytes file;
        int16_t lastIndex;
        Bytes loaded; // the table bytes that end up in GifPalette (marker beyond)
    };
    // The global and the local ramp differ by 39 in every byte, so they still differ once the two
    // low bits are dropped, and each entry shows which table it came from.
    const Bytes global256 = rampTable(256, 1);
    const Bytes local256 = rampTable(256, 40);
    // A size field of n gives a last index of 2^(n+1) - 1: 5 gives 63 and 7 gives 255. The local
    // field counts only when bit 7 of the image flags is set. A short local table overwrites just
    // its own entries, so after a local table of 2 the entries 2..255 are the global ones from
    // byte 6 on, although the last index is 1. In the cut file 3 of 12 bytes exist, entries 1..3
    // become black, and those above keep the marker.
    const Case cases[] = {
        {"flags 0xF7: 256 entries, 768 bytes",
         screenDescriptor(4, 4, 0xF7) + global256 + imageDescriptor(4, 4, 0), 255, global256},
        {"flags 0x80: 2 entries, 6 bytes",
         screenDescriptor(4, 4, 0x80) + rampTable(2, 1) + imageDescriptor(4, 4, 0), 1,
         rampTable(2, 1)},
        {"global 16 then local 256",
         screenDescriptor(4, 4, 0x83) + rampTable(16, 1) + imageDescriptor(4, 4, 0x87) + local256,
         255, local256},
        {"global 256 then local 2: entries above 1 keep the global table",
         screenDescriptor(4, 4, 0xF7) + global256 + imageDescriptor(4, 4, 0x80) + rampTable(2, 9),
         1, rampTable(2, 9) + Bytes(global256.begin() + 6, global256.end())},
        {"local table only",
         screenDescriptor(4, 4, 0x00) + imageDescriptor(4, 4, 0x82) + rampTable(8, 3), 7,
         rampTable(8, 3)},
        {"no table: the size field of the screen flags still counts",
         screenDescriptor(4, 4, 0x05) + imageDescriptor(4, 4, 0x40), 63, Bytes{}},
        {"no table, local size field without its flag is ignored",
         screenDescriptor(4, 4, 0x02) + imageDescriptor(4, 4, 0x07), 7, Bytes{}},
        {"file ends inside the local table: the rest is black",
         screenDescriptor(4, 4, 0x00) + imageDescriptor(0, 0, 0x81) + rampTable(1, 200), 3,
         rampTable(1, 200) + Bytes(9, 0)},
    };
    for (const Case& c : cases) {
        // A refused file would leave the globals unfit for the checks below, so the test stops
        // here.
        ASSERT_EQ(readHeader(c.file), HeaderCheck::accepted) << c.what;
        EXPECT_EQ(paletteLastIndex, c.lastIndex) << c.what;
        EXPECT_EQ(GifPalette, paletteFrom(c.loaded)) << c.what;
        // Without any table the brightest and darkest indices are not worked out, and those of the
        // earlier picture remain.
        if (c.loaded.empty()) {
            EXPECT_EQ(brightestIndex, markerBrightest) << c.what;
            EXPECT_EQ(darkestIndex, markerDarkest) << c.what;
        }
    }
}

TEST(ColourTable, LevelsAreTheTopSixBitsOfEachByte) {
    // Four entries for size field 1. The bytes lie on both sides of a step of 4: 3 becomes 0 and 4
    // becomes 1, 7 becomes 1 and 8 becomes 2. Unequal channels also show that red, green and blue
    // keep their order.
    Bytes file = screenDescriptor(4, 4, 0x81) + Bytes{0, 3, 4, 130, 255, 128, 252, 1, 2, 7, 8, 11} +
                 imageDescriptor(4, 4, 0);
    ASSERT_EQ(readHeader(file), HeaderCheck::accepted);
    EXPECT_EQ(GifPalette[0], (Colour{0, 0, 1}));
    EXPECT_EQ(GifPalette[1], (Colour{32, 63, 32}));
    EXPECT_EQ(GifPalette[2], (Colour{63, 0, 0}));
    EXPECT_EQ(GifPalette[3], (Colour{1, 2, 2}));
}

TEST(ColourTable, TheFirstBrightestAndTheFirstDarkestEntryCount) {
    struct Case {
        const char* what;
        Bytes table; // 8 entries
        int16_t brightest, darkest;
    };
    // The sums are of the six-bit levels, not of the file's bytes. Entry 3 has 756 in bytes and
    // entry 5 has 763, yet both come to 3 x 63 = 189, so the earlier one wins. Entries 2 and 4
    // both come to 1. When all entries are equal, both indices must become 0, not stay at the
    // markers. The last case puts the darkest entry at the very end, so a scan that stops early
    // would miss it.
    const Case cases[] = {
        {"entries 3 and 5 share the largest sum, 2 and 4 the smallest",
         triples({{40, 40, 40},
                  {80, 80, 80},
                  {0, 0, 4},
                  {252, 252, 252},
                  {4, 0, 0},
                  {255, 255, 253},
                  {100, 0, 0},
                  {0, 8, 8}}),
         3, 2},
        {"all black", Bytes(24, 0), 0, 0},
        {"bytes below 4 are black too", Bytes(24, 3), 0, 0},
        {"all white", Bytes(24, 255), 0, 0},
        {"brightest first, darkest last",
         triples({{255, 255, 255},
                  {200, 0, 0},
                  {100, 0, 0},
                  {50, 0, 0},
                  {40, 0, 0},
                  {30, 0, 0},
                  {20, 0, 0},
                  {8, 0, 0}}),
         0, 7},
    };
    for (const Case& c : cases) {
        // Flags 0x82 announce 8 entries, so each table above must be exactly 24 bytes or the
        // separator is not found.
        ASSERT_EQ(readHeader(screenDescriptor(4, 4, 0x82) + c.table + imageDescriptor(4, 4, 0)),
                  HeaderCheck::accepted)
            << c.what;
        EXPECT_EQ(brightestIndex, c.brightest) << c.what;
        EXPECT_EQ(darkestIndex, c.darkest) << c.what;
    }
}

TEST(ColourTable, TheLocalTableDecidesBrightestAndDarkest) {
    // The global table alone would give brightest 1 and darkest 0. Both answers differ in the
    // local table, so neither can be left over from the global one.
    Bytes global = triples({{0, 0, 0}, {255, 255, 255}});
    Bytes local = triples({{128, 128, 128}, {0, 0, 0}, {255, 255, 255}, {9, 9, 9}});
    ASSERT_EQ(
        readHeader(screenDescriptor(4, 4, 0x80) + global + imageDescriptor(4, 4, 0x81) + local),
        HeaderCheck::accepted);
    EXPECT_EQ(brightestIndex, 2);
    EXPECT_EQ(darkestIndex, 1);
}

} // namespace
