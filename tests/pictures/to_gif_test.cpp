// Pictures made into GIF files for the interactive program: the file's form, the table and
// indices kept, fitting and quantizing, and the program opening the files end to end.
#include <cmath>

#include <gif_lib.h>
#include <gtest/gtest.h>

#include "pictures/to_gif.h"
#include "tests/loader/end_to_end.h"
#include "tests/pictures/reading.h"

namespace {

using pictures::Fault;

// A GIF file as giflib reads it back, with what the header check relies on.
struct Written {
    std::string version;
    int width = 0, height = 0;
    bool imageFollowsTable = false; // the image separator straight after the global table
    bool wholeScreenImage = false;  // one image at 0,0 as large as the screen, no local table
    std::vector<pictures::Colour> table;
    std::vector<uint8_t> indices;
    std::vector<uint8_t> rgb;
};

struct MemoryFile {
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
};

int readMemory(GifFileType* gif, GifByteType* into, int wanted) {
    auto* file = static_cast<MemoryFile*>(gif->UserData);
    int count = int(std::min<size_t>(size_t(wanted), file->bytes->size() - file->at));
    std::copy_n(file->bytes->data() + file->at, count, into);
    file->at += size_t(count);
    return count;
}

Written readBack(const std::vector<uint8_t>& bytes) {
    Written written;
    if (bytes.size() < 13) {
        return written;
    }
    written.version.assign(bytes.begin(), bytes.begin() + 6);
    size_t tableEntries = (bytes[10] & 0x80) ? size_t(2) << (bytes[10] & 7) : 0;
    size_t afterTable = 13 + 3 * tableEntries;
    written.imageFollowsTable = bytes.size() > afterTable && bytes[afterTable] == ',';
    MemoryFile file{&bytes};
    int error = 0;
    GifFileType* gif = DGifOpen(&file, readMemory, &error);
    EXPECT_NE(gif, nullptr);
    if (gif == nullptr) {
        return written;
    }
    EXPECT_EQ(DGifSlurp(gif), GIF_OK);
    written.width = gif->SWidth;
    written.height = gif->SHeight;
    if (gif->ImageCount == 1 && gif->SColorMap != nullptr) {
        const SavedImage& image = gif->SavedImages[0];
        written.wholeScreenImage =
            image.ImageDesc.Left == 0 && image.ImageDesc.Top == 0 &&
            image.ImageDesc.Width == gif->SWidth && image.ImageDesc.Height == gif->SHeight &&
            image.ImageDesc.ColorMap == nullptr && !image.ImageDesc.Interlace;
        for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
            const GifColorType& c = gif->SColorMap->Colors[i];
            written.table.push_back({c.Red, c.Green, c.Blue});
        }
        size_t count = size_t(gif->SWidth) * size_t(gif->SHeight);
        written.indices.assign(image.RasterBits, image.RasterBits + count);
        for (uint8_t index : written.indices) {
            const pictures::Colour& c = written.table[index];
            written.rgb.insert(written.rgb.end(), {c.red, c.green, c.blue});
        }
    }
    DGifCloseFile(gif, &error);
    return written;
}

Written madeFrom(const fs::path& file, Fault expected = Fault::none) {
    std::vector<uint8_t> gif;
    EXPECT_EQ(pictures::makeInteractiveGif(file.c_str(), gif), expected) << file;
    return readBack(gif);
}

void expectInteractiveForm(const Written& written) {
    EXPECT_EQ(written.version, "GIF87a");
    EXPECT_TRUE(written.imageFollowsTable);
    EXPECT_TRUE(written.wholeScreenImage);
    EXPECT_LE(written.width, pictures::interactiveWidth);
    EXPECT_LE(written.height, pictures::interactiveHeight);
}

// The mean difference, per channel, between each written pixel and the average of the area
// of the source it stands for.
double meanAreaError(const Picture& source, const Written& written) {
    return ::meanAreaError(RgbView{source.rgb, source.info.width, source.info.height},
                           RgbView{written.rgb, written.width, written.height});
}

double channelMean(const std::vector<uint8_t>& rgb, int channel) {
    double sum = 0;
    for (size_t i = size_t(channel); i < rgb.size(); i += 3) {
        sum += rgb[i];
    }
    return sum / double(rgb.size() / 3);
}

TEST(InteractiveSize, FitsLargerPicturesIntoTheScreenKeepingProportions) {
    struct Case {
        int width, height, fittedWidth, fittedHeight;
        const char* why;
    };
    const Case cases[] = {
        {640, 480, 640, 480, "exactly the limit: kept"},
        {32, 32, 32, 32, "small: kept"},
        {641, 480, 640, 479, "one column wider: fitted by width"},
        {1920, 1080, 640, 360, "16:9"},
        {1000, 2000, 240, 480, "tall: fitted by height"},
        {65535, 1, 640, 1, "a line keeps one row"},
        {1, 65535, 1, 480, "a column keeps one column"},
    };
    for (const Case& c : cases) {
        pictures::Size fitted = pictures::interactiveSize({c.width, c.height});
        EXPECT_EQ(fitted.width, c.fittedWidth) << c.why;
        EXPECT_EQ(fitted.height, c.fittedHeight) << c.why;
    }
}

// A picture stored as a table of at most 256 colours keeps its table and indices.
TEST(InteractiveGif, APicturesOwnTableAndIndicesAreKept) {
    const fs::path files[] = {
        pngSuitePath("basn3p08.png"), pngSuitePath("basn3p04.png"), pngSuitePath("basi3p02.png"),
        pngSuitePath("basn3p01.png"), testdataPath("hippoi.gif"),   testdataPath("anim.gif"),
        testdataPath("lct2.gif"),     testdataPath("comment.gif"),
    };
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        Reading source = readFile(file);
        ASSERT_EQ(source.fault, Fault::none);
        Written written = madeFrom(file);
        expectInteractiveForm(written);
        EXPECT_EQ(written.width, source.picture.info.width);
        EXPECT_EQ(written.height, source.picture.info.height);
        EXPECT_EQ(written.indices, source.picture.indices);
        int count = source.picture.info.colourCount;
        ASSERT_GE(int(written.table.size()), count);
        EXPECT_LT(int(written.table.size()), 2 * std::max(count, 2));
        for (int i = 0; i < int(written.table.size()); ++i) {
            const pictures::Colour& expected = source.picture.info.colours[i < count ? i : 0];
            EXPECT_EQ(written.table[i].red, expected.red) << "entry " << i;
            EXPECT_EQ(written.table[i].green, expected.green) << "entry " << i;
            EXPECT_EQ(written.table[i].blue, expected.blue) << "entry " << i;
        }
    }
}

class MadeForGif : public MadeOnce<MadeForGif> {
  protected:
    // Photograph-like pictures larger than the screen: a plasma fractal with noise, and the same
    // brought to 64 colours as a palette PNG.
    static void SetUpTestSuite() {
        makePictures({{"-seed", "7", "-size", "1000x700", "plasma:fractal", "-attenuate", "0.4",
                       "+noise", "Gaussian", "photo.png"},
                      {"photo.png", "-colors", "64", "-type", "Palette", "PNG8:palette.png"}});
    }
};

// Truecolour pixels of at most 256 distinct colours get a table of exactly those colours.
TEST_F(MadeForGif, FewColoursGiveExactlyThoseColours) {
    for (const fs::path& file : {made("few.png"), otherPicturePath("vgl_5674_0098.png")}) {
        SCOPED_TRACE(file.filename().string());
        Reading source = readFile(file);
        Written written = madeFrom(file);
        expectInteractiveForm(written);
        if (file.filename() == "few.png") {
            EXPECT_EQ(written.rgb, source.picture.rgb);
        } else {
            // More than 256 colours: libimagequant's, close to the picture.
            EXPECT_EQ(written.table.size(), 256u);
            EXPECT_LT(meanAreaError(source.picture, written), 6.0);
        }
    }
}

// Larger pictures are fitted by averaging over areas: a truecolour one is then quantized, a
// palette one keeps its table with each pixel's nearest entry.
TEST_F(MadeForGif, LargerPicturesAreFittedIntoTheScreen) {
    struct Case {
        const char* name;
        size_t tableSize;
        double maxError;
    };
    for (const Case& c : {Case{"photo.png", 256, 12.0}, Case{"palette.png", 64, 14.0}}) {
        SCOPED_TRACE(c.name);
        Reading source = readFile(made(c.name));
        Written written = madeFrom(made(c.name));
        expectInteractiveForm(written);
        EXPECT_EQ(written.width, 640);
        EXPECT_EQ(written.height, 448);
        EXPECT_EQ(written.table.size(), c.tableSize);
        if (source.picture.info.colourCount > 0) {
            for (int i = 0; i < source.picture.info.colourCount; ++i) {
                EXPECT_EQ(written.table[i].red, source.picture.info.colours[i].red);
            }
        }
        EXPECT_LT(meanAreaError(source.picture, written), c.maxError);
        // The noise averages out: over the whole picture each channel keeps its mean.
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(channelMean(written.rgb, k), channelMean(source.picture.rgb, k), 2.0)
                << "channel " << k;
        }
    }
    // The same picture gives the same file.
    std::vector<uint8_t> first, second;
    ASSERT_EQ(pictures::makeInteractiveGif(made("photo.png").c_str(), first), Fault::none);
    ASSERT_EQ(pictures::makeInteractiveGif(made("photo.png").c_str(), second), Fault::none);
    EXPECT_EQ(first, second);
}

TEST_F(MadeForGif, UnreadablePicturesGiveNoFile) {
    std::vector<uint8_t> gif = {1, 2, 3};
    EXPECT_EQ(pictures::makeInteractiveGif(otherPicturePath("monkey12.jpg").c_str(), gif),
              Fault::unsupported);
    EXPECT_TRUE(gif.empty());
    EXPECT_EQ(pictures::makeInteractiveGif(pngSuitePath("xcsn0g01.png").c_str(), gif),
              Fault::damaged);
    EXPECT_TRUE(gif.empty());
    EXPECT_EQ(pictures::makeInteractiveGif(made("nothing.png").c_str(), gif), Fault::cannotOpen);
}

// The program itself opens every file made, and shows a small picture's own pixels: its
// screen holds the source's indices and its colour registers the table's top six bits.
TEST_F(MadeForGif, TheInteractiveProgramOpensThem) {
    struct Case {
        fs::path source;
        bool small;
    };
    const Case cases[] = {
        {pngSuitePath("basn3p08.png"), true},
        {testdataPath("hippoi.gif"), true},
        {made("palette8.bmp"), true},
        {made("few.png"), true},
        {made("photo.png"), false},
        {made("palette.png"), false},
        {otherPicturePath("testorig.jpg"), true},
    };
    TempDir run;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.filename().string());
        std::vector<uint8_t> gif;
        ASSERT_EQ(pictures::makeInteractiveGif(c.source.c_str(), gif), Fault::none);
        std::string name = "PIC" + std::to_string(n++);
        fs::path file = run.work / (name + ".GIF");
        writeFile(file, gif);
        ScreenDump dump = loadPicture(run, name);
        ASSERT_EQ(dump.frame.size(), size_t(screenWidth * screenHeight));
        GifFacts facts = gifFacts(file);
        expectPictureColours(dump, facts);
        if (!c.small) {
            expectBroughtDown(dump, facts, pillowFrame(file, run));
            continue;
        }
        Written written = readBack(gif);
        ASSERT_LE(written.width, screenWidth);
        ASSERT_LE(written.height, screenHeight);
        for (int y = 0; y < written.height; ++y) {
            for (int x = 0; x < written.width; ++x) {
                ASSERT_EQ(dump.pixel(x, y), written.indices[size_t(y) * written.width + x])
                    << x << "," << y;
            }
        }
    }
}

// The interactive program shows the table's first colour around a picture of another shape
// than its screen: a table made here starts with black where the picture's colours allow it,
// and a picture's own table is kept even where its first colour is white. Each picture below
// starts with a white pixel, which a table in the order colours appear puts first.
TEST(InteractiveGif, ThePictureIsFramedInBlack) {
    TempDir dir;
    std::string script =
        "from PIL import Image\n"
        "def save(name, colours, mode='RGB'):\n"
        "    im = Image.new('RGB', (160, 60))\n"
        "    im.putdata([colours(x, y) for y in range(60) for x in range(160)])\n"
        "    im.save(name)\n"
        "first = lambda c: lambda x, y: (255, 255, 255) if x + y == 0 else c(x, y)\n"
        "save('black-among-few.png', first(lambda x, y: ((x // 40) * 80, 0, 0)))\n"
        "save('no-black.png', first(lambda x, y: (0, 200, 0) if x < 80 else (200, 0, 0)))\n"
        "save('256-without-black.png', first(lambda x, y: ((x + 160 * y) % 255 + 1, 9, 9)))\n"
        "save('many.png', first(lambda x, y: (x, y * 4, x + y)))\n"
        "im = Image.new('P', (160, 60))\n"
        "im.putpalette([255, 255, 255, 0, 0, 0, 0, 0, 255] + [0] * 759)\n"
        "im.putdata([(x + y) % 3 for y in range(60) for x in range(160)])\n"
        "im.save('own-table.png')\n";
    ASSERT_EQ(runProgramIn(dir.work, {"/usr/bin/python3", "-c", script}).status, 0);
    struct Case {
        fs::path picture;
        std::array<uint8_t, 3> first; // the table's first colour
        bool sameColours;             // every pixel keeps its colour exactly
        const char* why;
    } cases[] = {
        {dir.work / "black-among-few.png", {0, 0, 0}, true, "the picture's own black goes first"},
        {dir.work / "no-black.png", {0, 0, 0}, true, "a black is added to three colours"},
        {dir.work / "256-without-black.png",
         {1, 9, 9},
         true,
         "no room for black: the darkest goes first"},
        {dir.work / "many.png", {0, 0, 0}, false, "libimagequant's 256 colours hold black"},
        {dir.work / "own-table.png", {255, 255, 255}, true, "a picture's own table is kept"},
        // Pictures of others' that gave a white first colour, and so a white band.
        {otherPicturePath("vgl_6548_0026a.bmp"), {0, 0, 0}, true, "five colours, white first"},
        {otherPicturePath("testorig.jpg"), {0, 0, 0}, false, "a photograph, white at the top left"},
        {pngSuitePath("basn2c08.png"), {0, 0, 0}, false, "a gradient from white"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture.filename().string());
        Reading source = readFile(c.picture);
        ASSERT_EQ(source.fault, Fault::none);
        std::vector<uint8_t> gif;
        ASSERT_EQ(pictures::makeInteractiveGif(c.picture.c_str(), gif), Fault::none);
        Written written = readBack(gif);
        expectInteractiveForm(written);
        ASSERT_FALSE(written.table.empty());
        EXPECT_EQ(written.table[0].red, c.first[0]) << c.why;
        EXPECT_EQ(written.table[0].green, c.first[1]) << c.why;
        EXPECT_EQ(written.table[0].blue, c.first[2]) << c.why;
        if (c.sameColours)
            EXPECT_EQ(written.rgb, source.picture.rgb) << c.why;
        else
            EXPECT_LT(meanAreaError(source.picture, written), 6.0) << c.why;
        // The program shows colour 0 below and beside the picture, in the register it loads
        // from the table's first entry.
        std::string name = "PIC" + std::to_string(n++);
        writeFile(dir.work / (name + ".GIF"), gif);
        ScreenDump dump = loadPicture(dir, name);
        ASSERT_TRUE(dump.colourScreen());
        EXPECT_EQ(dump.pixel(300, 190), 0) << "below and beside the picture";
        EXPECT_EQ(dump.registers[0][0], c.first[0] >> 2) << c.why;
        EXPECT_EQ(dump.registers[0][1], c.first[1] >> 2) << c.why;
        EXPECT_EQ(dump.registers[0][2], c.first[2] >> 2) << c.why;
    }
}

} // namespace
