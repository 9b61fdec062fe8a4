// Loading small pictures made here through the whole program: the refusals, which end the
// program, and what one picture leaves for the next.
#include "tests/loader/end_to_end.h"
#include "tests/loader/gif_bytes.h"

#include <gtest/gtest.h>

namespace {

// A refusal ends the whole run, so each file gets a run of its own. In the cases the flag byte
// 0x81 announces a global table of 2 << 1 = 4 colours, 12 bytes.
TEST(PictureError, EveryRefusedFileEndsTheProgramWithTheMessage) {
    struct Case {
        const char* what;
        Bytes file;
    };
    const Bytes table = rampTable(4, 50);
    const Bytes image = imageDescriptor(4, 4, 0) + onePixelData();
    // The extension cases put one block between the table and an image that is otherwise accepted,
    // so only the block can cause the refusal. A width of 40000 is negative as a signed 16-bit
    // number: 40000 - 65536 = -25536.
    const Case cases[] = {
        {"graphic control first", screenDescriptor(4, 4, 0x81) + table + graphicControl() + image},
        {"comment first", screenDescriptor(4, 4, 0x81) + table + comment() + image},
        {"loop extension first", screenDescriptor(4, 4, 0x81) + table + loopExtension() + image},
        {"no image", screenDescriptor(4, 4, 0x81) + table + Bytes{0x3B}},
        {"image one wider",
         screenDescriptor(4, 4, 0x81) + table + imageDescriptor(5, 4, 0) + onePixelData()},
        {"image one taller",
         screenDescriptor(4, 4, 0x81) + table + imageDescriptor(4, 5, 0) + onePixelData()},
        {"screen width negative", screenDescriptor(40000, 4, 0x81) + table + image},
        {"empty file", Bytes{}},
        {"file ends inside the global table", screenDescriptor(4, 4, 0x81) + rampTable(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFile(dir.work / "PIC.GIF", c.file);
        expectPictureError(dir, "PIC");
    }
}

// The second file has no table, so its colours can only come from what the first picture left
// behind.
TEST(Loading, APictureWithoutATableKeepsTheColoursOfTheOneBefore) {
    TempDir dir;
    Bytes colours = triples({{252, 0, 0}, {0, 252, 0}, {0, 0, 252}, {128, 128, 128}});
    writeFile(dir.work / "FIRST.GIF",
              screenDescriptor(4, 4, 0x81) + colours + imageDescriptor(1, 1, 0) + onePixelData());
    // Size field 1: registers 0..3, from whatever the table held.
    writeFile(dir.work / "SECOND.GIF",
              screenDescriptor(4, 4, 0x01) + imageDescriptor(1, 1, 0) + onePixelData());
    // Both pictures go through one run, because the colours live on only inside the program. Each
    // dump stands after the Enter that asks for the picture and before the Esc, while the picture
    // is still up.
    HeadlessRun run =
        runHeadless(dir, "key Enter\n"
                         "text FIRST\nkey Enter\ndump " +
                             (dir.out / "first.bin").string() +
                             "\nkey Esc\n"
                             "text SECOND\nkey Enter\ndump " +
                             (dir.out / "second.bin").string() + "\nkey Esc\nkey Enter\n");
    EXPECT_EQ(run.status, 0) << run.errors;
    ScreenDump first = readScreenDump(dir.out / "first.bin");
    ScreenDump second = readScreenDump(dir.out / "second.bin");
    ASSERT_EQ(first.mode, colourScreenMode);
    ASSERT_EQ(second.mode, colourScreenMode);
    // The registers hold 6 bits a channel, a quarter of the file's values: 252 / 4 = 63 and 128 /
    // 4 = 32.
    const std::array<uint8_t, 3> expected[] = {{63, 0, 0}, {0, 63, 0}, {0, 0, 63}, {32, 32, 32}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(first.registers[size_t(i)], expected[i]) << "first, register " << i;
        EXPECT_EQ(second.registers[size_t(i)], expected[i]) << "second, register " << i;
    }
}

// The decoder gets the name whole, even past the 124 characters of a DOS command line, up to
// the 255 characters the prompt takes.
TEST(Loading, ANameWithDirectoriesReachesTheDecoderAsTypedUpToTheLongestName) {
    const std::string file = "porsche.gif";
    // Length 0 stands for the shortest name, PICS\Sub\PORSCHE with 16 characters.
    for (size_t nameLength : {size_t(0), size_t(124 - 12 - 4), size_t(125), size_t(255)}) {
        TempDir dir;
        // PICS\<dir>\PORSCHE, the directory's name padding the whole to nameLength.
        size_t padding = nameLength > 13 ? nameLength - 13 : 3;
        std::string middle = "Sub" + std::string(padding - 3, 'x');
        fs::create_directories(dir.work / "Pics" / middle);
        fs::copy_file(testdataPath(file), dir.work / "Pics" / middle / file);
        // The typed name differs from the one on disk in case and lacks the extension, so the
        // program has to match both.
        std::string typed = "PICS\\" + middle + "\\PORSCHE";
        SCOPED_TRACE(typed);
        ASSERT_TRUE(nameLength == 0 || typed.size() == nameLength);
        ScreenDump dump = loadPicture(dir, typed);
        ASSERT_EQ(dump.mode, colourScreenMode);
        fs::path picture = dir.work / "Pics" / middle / file;
        GifFacts facts = gifFacts(picture);
        expectPictureColours(dump, facts);
        expectSameAsPillow(dump, facts, pillowFrame(picture, dir));
    }
}

} // namespace
