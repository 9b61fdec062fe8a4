// Pictures of other formats: the same pixels as a GIF give the same file; every cell of a
// picture is the candidate its own pixel matches, also where a picture's pixels fall on more
// candidates than one colour table holds; PngSuite end to end against Pillow's reading; damaged
// files refused with nothing written.
#include "colour/candidates.h"
#include "colour/matching.h"
#include "convert/convert.h"
#include "state/state.h"
#include "tests/convert/pictures.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace {

std::string converted(const fs::path& picture, const View& view) {
    std::string bytes, why;
    EXPECT_TRUE(ansiPictureOf(picture.string(), view, bytes, why)) << picture << ": " << why;
    return bytes;
}

std::string describe(const View& v) {
    return "--zoom " + std::to_string(v.zoom) + " --centre " + std::to_string(v.centreX) + "," +
           std::to_string(v.centreY) + " --lines " + std::to_string(v.lines);
}

const View someViews[] = {{1, 160, 100, 50}, {4, 160, 100, 50}, {4, 0, 0, 25}, {3, 50, 180, 25}};

TEST(OtherFormats, SamePixelsAsAGifGiveTheSameFile) {
    for (PictureCase c : pictureCases()) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.why);
        TempDir dir;
        // Outside a small picture a GIF and a palette PNG show their colour 0, an RGB picture
        // black: the RGB one is held to the same GIF with black for its colour 0.
        GifPicture blackFirst = c.gif;
        for (auto* table : {&blackFirst.globalTable, &blackFirst.localTable})
            if (!table->empty())
                (*table)[0] = {0, 0, 0};
        std::vector<uint8_t> indices = screenIndices(c.gif);
        struct Same {
            fs::path gif;
            std::vector<fs::path> others;
        };
        std::vector<Same> sames;
        for (const GifPicture* gif : {&c.gif, &blackFirst}) {
            Same same{dir.work / (gif == &c.gif ? "same.gif" : "black.gif"), {}};
            writeFile(same.gif, makeGif(*gif));
            std::vector<Rgb> table = imageTable(*gif);
            table.resize(std::max<size_t>(table.size(), 256), Rgb{0, 0, 0});
            fs::path palette = same.gif;
            palette.replace_extension(".png");
            writePalettePng(palette.string(), gif->screenWidth, gif->screenHeight, table, indices);
            same.others.push_back(palette);
            // A picture brought down averages RGB pixels to colours of their own, and a GIF's
            // to the nearest colour of its table; the same holds only for pictures at their
            // size.
            bool scaled = gif->screenWidth > 320 || gif->screenHeight > 200;
            if (!scaled && gif == &blackFirst) {
                std::vector<uint8_t> rgb;
                for (uint8_t i : indices)
                    rgb.insert(rgb.end(), {table[i].red, table[i].green, table[i].blue});
                writeRgbPng((dir.work / "rgb.png").string(), gif->screenWidth, gif->screenHeight,
                            rgb);
                same.others.push_back(dir.work / "rgb.png");
            }
            sames.push_back(same);
        }
        for (const View& v : someViews) {
            SCOPED_TRACE(describe(v));
            for (const Same& same : sames) {
                std::string gif = converted(same.gif, v);
                for (const fs::path& p : same.others)
                    EXPECT_EQ(converted(p, v), gif) << p.filename();
            }
        }
    }
}

// The candidate that the matching rule gives a colour of 6-bit levels.
int16_t candidateOf(const Colour& c) {
    GifPalette[0] = c;
    paletteLastIndex = 0;
    matchPalette();
    return ColourMatch[0];
}

// The expected cells of a picture at zoom 1 with the view at the top left: cell (col, row)
// shows pixel (col, row), `beyond` (8-bit levels) beyond the picture.
std::string expectedCells(int width, int height, const std::vector<uint8_t>& rgb, int rows,
                          std::array<uint8_t, 3> beyond = {0, 0, 0}) {
    createTables();
    loadBasePalette();
    buildCandidates();
    std::ostringstream cells;
    for (int row = 0; row < 50; row += 50 / rows) {
        for (int col = 0; col < 79; ++col) {
            Colour c{int16_t(beyond[0] >> 2), int16_t(beyond[1] >> 2), int16_t(beyond[2] >> 2)};
            if (col < width && row < height) {
                const uint8_t* p = &rgb[size_t(3 * (row * width + col))];
                c = {int16_t(p[0] >> 2), int16_t(p[1] >> 2), int16_t(p[2] >> 2)};
            }
            const ShadeCandidate& k = CandidateTable[candidateOf(c)];
            cells << k.foreground << "," << k.background << "," << k.shade << " ";
        }
        cells << "\n";
    }
    return cells.str();
}

// Runs check_many.py over the files and the cells they should show.
void expectCells(const TempDir& dir, const std::vector<std::pair<fs::path, std::string>>& files,
                 int rows) {
    std::ostringstream list;
    for (size_t i = 0; i < files.size(); ++i) {
        fs::path cells = dir.out / ("cells" + std::to_string(i) + ".txt");
        writeFile(cells, files[i].second);
        list << files[i].first.string() << "\t" << cells.string() << "\t" << rows << "\n";
    }
    writeFile(dir.out / "list.txt", list.str());
    ProgramResult check =
        runProgramIn(dir.out, {"/usr/bin/python3", TG_SOURCE_DIR "/tests/convert/check_many.py",
                               (dir.out / "list.txt").string(), dir.out.string()});
    EXPECT_EQ(check.status, 0) << check.output << check.errors;
}

TEST(OtherFormats, EachPixelIsItsOwnCandidateBeyond256Candidates) {
    // Every colour that a candidate is the first to have, all over the picture: its pixels fall
    // on every candidate the matching can choose, more than one table of 256 holds.
    createTables();
    loadBasePalette();
    buildCandidates();
    std::vector<Colour> colours;
    for (int16_t k = 0; k < candidateCount; ++k)
        if (std::find(colours.begin(), colours.end(), CandidateTable[k].rgb) == colours.end())
            colours.push_back(CandidateTable[k].rgb);
    ASSERT_GT(colours.size(), 256u);
    std::vector<uint8_t> rgb;
    std::set<size_t> onView;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            size_t i = size_t(x * 7 + y * 13) % colours.size();
            if (x < 79 && y < 50)
                onView.insert(i);
            for (int ch = 0; ch < 3; ++ch)
                rgb.push_back(byteOfLevel(colours[i][size_t(ch)]));
        }
    }
    ASSERT_GT(onView.size(), 256u) << "the view itself shows more than 256 candidates";
    TempDir dir;
    writeRgbPng((dir.work / "many.png").string(), 320, 200, rgb);
    std::vector<std::pair<fs::path, std::string>> files;
    for (int lines : {50, 25}) {
        fs::path out = dir.work / ("many" + std::to_string(lines) + ".ans");
        writeFile(out, converted(dir.work / "many.png", {1, 0, 0, int16_t(lines)}));
        expectCells(dir, {{out, expectedCells(320, 200, rgb, lines)}}, lines);
    }
}

// PngSuite's pictures of at most 8 bits a sample without transparency.
bool plainPng(const fs::path& path) {
    std::vector<uint8_t> b = readBytes(path);
    if (b.size() < 33 || path.filename().string()[0] == 'x')
        return false;
    int depth = b[24], type = b[25];
    if (depth > 8 || (type != 0 && type != 2 && type != 3))
        return false;
    for (size_t at = 8; at + 8 <= b.size();) {
        size_t length =
            size_t(b[at]) << 24 | size_t(b[at + 1]) << 16 | size_t(b[at + 2]) << 8 | b[at + 3];
        if (std::string(b.begin() + long(at) + 4, b.begin() + long(at) + 8) == "tRNS")
            return false;
        at += 12 + length;
    }
    return true;
}

fs::path pngSuite() {
    return fs::path(TG_TESTDATA_ROOT) / "png";
}

TEST(OtherFormats, PngSuiteGivesTheCellsOfItsPixelsAsPillowReadsThem) {
    TempDir dir;
    std::vector<fs::path> pictures;
    for (const auto& entry : fs::directory_iterator(pngSuite()))
        if (entry.path().extension() == ".png" && plainPng(entry.path()))
            pictures.push_back(entry.path());
    std::sort(pictures.begin(), pictures.end());
    ASSERT_GE(pictures.size(), 100u);
    std::vector<std::string> args = {
        "/usr/bin/python3", TG_SOURCE_DIR "/tests/pictures/pillow_pixels.py", dir.out.string()};
    for (const fs::path& p : pictures)
        args.push_back(p.string());
    ProgramResult pillow = runProgramIn(dir.out, args);
    ASSERT_EQ(pillow.status, 0) << pillow.errors;

    std::vector<std::pair<fs::path, std::string>> files;
    for (const fs::path& p : pictures) {
        std::vector<uint8_t> read = readBytes(dir.out / p.filename());
        ASSERT_GE(read.size(), 8u) << p.filename() << " as Pillow reads it";
        int width = int(read[0] | read[1] << 8 | read[2] << 16 | read[3] << 24);
        int height = int(read[4] | read[5] << 8 | read[6] << 16 | read[7] << 24);
        std::vector<uint8_t> rgb(read.begin() + 8, read.end());
        ASSERT_EQ(rgb.size(), size_t(3 * width * height)) << p.filename();
        // A palette picture stands on its colour 0, as a GIF does.
        std::array<uint8_t, 3> beyond{};
        fs::path zero = dir.out / (p.filename().string() + ".zero");
        if (fs::exists(zero)) {
            std::vector<uint8_t> colour = readBytes(zero);
            ASSERT_EQ(colour.size(), 3u) << zero;
            std::copy(colour.begin(), colour.end(), beyond.begin());
        }
        fs::path out = dir.work / (p.stem().string() + ".ans");
        writeFile(out, converted(p, {1, 0, 0, 50}));
        files.emplace_back(out, expectedCells(width, height, rgb, 50, beyond));
    }
    expectCells(dir, files, 50);
}

TEST(OtherFormats, DamagedAndUnreadablePicturesAreRefusedWithNothingWritten) {
    TempDir dir;
    std::vector<std::string> args = {buildPath("tesseragrapher").string(), "convert", "-j", "4"};
    std::vector<std::string> refused;
    for (const auto& entry : fs::directory_iterator(pngSuite())) {
        std::string name = entry.path().filename().string();
        if (name[0] == 'x' && entry.path().extension() == ".png") {
            fs::copy_file(entry.path(), dir.work / name);
            refused.push_back(name);
        }
    }
    ASSERT_EQ(refused.size(), 14u);
    fs::path twelveBit =
        fs::path(TG_TESTDATA_ROOT) / "other" / "monkey12.jpg";
    fs::copy_file(twelveBit, dir.work / "monkey12.jpg");
    refused.push_back("monkey12.jpg");
    args.insert(args.end(), refused.begin(), refused.end());
    ProgramResult r = runProgramIn(dir.work, args);
    EXPECT_EQ(r.status, 1);
    std::istringstream errors(r.errors);
    std::set<std::string> named;
    for (std::string line; std::getline(errors, line);) {
        EXPECT_EQ(line.rfind("tesseragrapher: ", 0), 0u) << line;
        size_t colon = line.find(": ", 16);
        named.insert(line.substr(16, colon - 16));
    }
    EXPECT_EQ(named, std::set<std::string>(refused.begin(), refused.end()));
    for (const auto& entry : fs::directory_iterator(dir.work))
        EXPECT_NE(entry.path().extension(), ".ANS") << entry.path().filename();
    EXPECT_EQ(size_t(std::distance(fs::directory_iterator(dir.work), fs::directory_iterator())),
              refused.size());
}

} // namespace

namespace {

// A PNG that claims width x height pixels: its signature, its header chunk and a cut stream.
std::vector<uint8_t> claimedPng(uint32_t width, uint32_t height) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    for (uint32_t v : {width, height})
        for (int shift : {24, 16, 8, 0})
            png.push_back(uint8_t(v >> shift));
    png.insert(png.end(), {8, 2, 0, 0, 0});
    uint32_t crc = 0xFFFFFFFFu; // CRC-32 of the chunk's type and data
    for (size_t i = 12; i < png.size(); ++i) {
        crc ^= png[i];
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    crc ^= 0xFFFFFFFFu;
    for (int shift : {24, 16, 8, 0})
        png.push_back(uint8_t(crc >> shift));
    return png;
}

TEST(OtherFormats, PicturesClaimingHugeSizesAreRefusedOrStreamed) {
    TempDir dir;
    writeFile(dir.work / "bomb.png", claimedPng(100000, 100000));
    // A GIF's screen of 32767 x 32767 (the largest the header check takes, as it reads sizes
    // as signed 16-bit values) with a small image on it: the decoder goes row by row, and the
    // bands it brings down hold only what the image covers.
    GifPicture huge = pictureCases()[1].gif;
    huge.screenWidth = huge.screenHeight = 32767;
    writeFile(dir.work / "huge.gif", makeGif(huge));
    ProgramResult r = runProgramIn(dir.work, {buildPath("tesseragrapher").string(), "convert", "-j",
                                              "1", "bomb.png", "huge.gif"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, "tesseragrapher: bomb.png: picture too large\n");
    EXPECT_FALSE(fs::exists(dir.work / "bomb.ANS"));
    EXPECT_TRUE(fs::exists(dir.work / "huge.ANS"));
}

} // namespace
