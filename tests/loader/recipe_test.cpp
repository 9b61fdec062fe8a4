// The way docs/interactive.md gives of making a picture the program takes, run on pictures that
// carry extension blocks before their image (which the header check refuses), and the result
// loaded.
#include "tests/loader/end_to_end.h"

#include <gtest/gtest.h>

namespace {

// Debian's ImageMagick, whatever else is first on PATH.
ProgramResult convert(const TempDir& dir, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "/usr/bin/convert");
    return runProgramIn(dir.work, arguments);
}

// The byte after the screen descriptor and the global table.
int byteAfterTables(const fs::path& file) {
    std::vector<uint8_t> bytes = readBytes(file);
    if (bytes.size() < 13)
        return -1;
    size_t at = 13 + ((bytes[10] & 0x80) ? 3 * (size_t(2) << (bytes[10] & 7)) : 0);
    return at < bytes.size() ? bytes[at] : -1;
}

TEST(Recipe, MakesPicturesWithExtensionsLoadable) {
    struct Source {
        const char* corpusFile;
        const char* made; // the source as the user has it
        std::vector<std::string> making;
        const char* frame; // "[0]" for the first frame of an animation
    };
    const Source sources[] = {
        {"crash.gif", "PHOTO.GIF", {}, ""},   // a graphic control extension first
        {"wizard.gif", "WIZARD.GIF", {}, ""}, // graphic control and application extensions
        {"crash.gif", "PHOTO.JPG", {"-set", "comment", "taken on holiday", "-quality", "90"}, ""},
        {"fire.gif", "ANIM.GIF", {}, "[0]"}, // 33 frames: loop, comment and graphic control
    };
    for (const Source& s : sources) {
        SCOPED_TRACE(s.made);
        TempDir dir;
        std::vector<std::string> making = {testdataPath(s.corpusFile).string()};
        making.insert(making.end(), s.making.begin(), s.making.end());
        making.push_back(s.made);
        ASSERT_EQ(convert(dir, making).status, 0);
        std::string stem = std::string(s.made).substr(0, std::string(s.made).find('.'));
        if (std::string(s.made).ends_with(".GIF")) {
            ASSERT_NE(byteAfterTables(dir.work / s.made), 44);
            expectPictureError(dir, stem);
            stem += "2";
        }

        // The recipe.
        ProgramResult made = convert(dir, {s.made + std::string(s.frame), "-resize", "640x480",
                                           "-colors", "256", "gif87:" + stem + ".GIF"});
        ASSERT_EQ(made.status, 0) << made.errors;
        fs::path picture = dir.work / (stem + ".GIF");
        EXPECT_EQ(byteAfterTables(picture), 44) << "an extension block before the image";

        ScreenDump dump = loadPicture(dir, stem);
        ASSERT_EQ(dump.mode, colourScreenMode);
        GifFacts facts = gifFacts(picture);
        // Fitted into 640 x 480, enlarged when smaller.
        EXPECT_TRUE(facts.screenWidth == 640 || facts.screenHeight == 480)
            << facts.screenWidth << " x " << facts.screenHeight;
        expectPictureColours(dump, facts);
        expectBroughtDown(dump, facts, pillowFrame(picture, dir));
    }
}

} // namespace
