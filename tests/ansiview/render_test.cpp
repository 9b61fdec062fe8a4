// The render of an ANSI picture: every cell the font's glyph in the VGA's colours, the size the
// layout asks for, and an existing file never written over unless asked.
#include "ansiview/render.h"
#include "ansiview/terminal.h"
#include "ground/font.h"
#include "tests/support/support.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cerrno>
#include <cstring>

namespace {

// Renders pictures to PNG files in a temporary directory, reads them back through libpng and
// checks sizes, pixels and errors. readPng packs each pixel as 0xRRGGBB, the form in which
// expectGlyphs compares it with vgaColour's value for the cell's foreground or background. When a
// file cannot be read it records a failure and returns a Png of size 0 with no pixels, on which
// at() must not be called, so the size has to be checked before pixels are read.
struct Png {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

Png readPng(const fs::path& path) {
    Png result;
    png_image png{};
    // libpng wants the version set before the header is read and the format chosen before the
    // pixels are; PNG_IMAGE_SIZE depends on both the header and the format.
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        ADD_FAILURE() << path << " is no PNG";
        return result;
    }
    png.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) {
        ADD_FAILURE() << path << " cannot be read";
        return result;
    }
    result.width = int(png.width), result.height = int(png.height);
    for (size_t i = 0; i < rgb.size(); i += 3)
        result.pixels.push_back(uint32_t(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]));
    return result;
}

fs::path picturePath(const std::string& name) {
    return fs::path(TG_SOURCE_DIR) / "tests/ansiview/pictures" / name;
}

// Every pixel of every cell: the glyph's dots in the foreground, the rest in the background.
void expectGlyphs(const AnsiPicture& picture, const Png& png, int lineHeight) {
    const uint8_t* font = lineHeight == 8 ? font8x8.data() : font8x16.data();
    // The count ends the loop after the row in which the fifth wrong dot turns up, so a wholly
    // wrong picture gives five messages and not one for each dot.
    int wrong = 0;
    for (int row = 0; row < picture.rows && wrong < 5; ++row) {
        for (int col = 0; col < picture.columns; ++col) {
            const AnsiCell& cell = picture.at(row, col);
            for (int y = 0; y < lineHeight; ++y) {
                // A glyph takes lineHeight bytes, one a dot row, its leftmost dot in the top bit:
                // dot row 3 of character 65 in the 8 x 16 font is byte 65 * 16 + 3 = 1043.
                uint8_t bits = font[cell.character * lineHeight + y];
                for (int x = 0; x < 8; ++x) {
                    uint32_t want =
                        vgaColour(bits & (0x80 >> x) ? cell.foreground : cell.background);
                    if (png.at(col * 8 + x, row * lineHeight + y) != want && ++wrong <= 5)
                        ADD_FAILURE() << "cell " << row << "," << col << " pixel " << x << "," << y
                                      << " is not its glyph's";
                }
            }
        }
    }
}

// Width is 8 dots a column and height is lines times lineHeight: 50 * 8 and 25 * 16 both give 400.
struct RenderCase {
    const char* file;
    int width, height, lineHeight;
};

class Renders : public ::testing::TestWithParam<RenderCase> {};

TEST_P(Renders, EachCellIsTheFontsGlyph) {
    const RenderCase& c = GetParam();
    TempDir dir;
    std::vector<uint8_t> bytes = readBytes(picturePath(c.file));
    std::string ansi(bytes.begin(), bytes.end());
    fs::path out = dir.out / "picture.png";
    std::string why;
    ASSERT_TRUE(renderAnsiToPng(ansi, {}, out, why)) << why;
    Png png = readPng(out);
    ASSERT_EQ(png.width, c.width);
    ASSERT_EQ(png.height, c.height);
    expectGlyphs(readAnsiPicture(ansi), png, c.lineHeight);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, Renders,
    ::testing::Values(RenderCase{"wizard-80x50.ANS", 640, 400, 8},    // 50 lines: 8 x 8
                      RenderCase{"wizard-80x25.ANS", 640, 400, 16},   // 25 lines: 8 x 16
                      RenderCase{"full-width.ans", 640, 7 * 8, 8},    // SAUCE: IBM VGA50
                      RenderCase{"cursor-art.ans", 640, 10 * 16, 16}, // SAUCE: IBM VGA
                      RenderCase{"narrow.ans", 320, 4 * 16, 16}));    // SAUCE: 40 wide

TEST(Render, AspectStretchesToFourByThreeBlendingOnlyAtRowSeams) {
    TempDir dir;
    std::vector<uint8_t> bytes = readBytes(picturePath("wizard-80x50.ANS"));
    std::string ansi(bytes.begin(), bytes.end());
    std::string why;
    PictureRenderOptions aspect;
    aspect.aspect = true;
    ASSERT_TRUE(renderAnsiToPng(ansi, {}, dir.out / "flat.png", why)) << why;
    ASSERT_TRUE(renderAnsiToPng(ansi, aspect, dir.out / "tall.png", why)) << why;
    Png flat = readPng(dir.out / "flat.png"), tall = readPng(dir.out / "tall.png");
    ASSERT_EQ(tall.width, 640);
    ASSERT_EQ(tall.height, 480);
    // Output row 6k + j covers source rows 5k + (5j / 6) .. : every sixth row is a source row
    // as it stands, the others lie between two source rows.
    for (int k = 0; k < 80; ++k) {
        for (int x = 0; x < 640; ++x) {
            ASSERT_EQ(tall.at(x, 6 * k), flat.at(x, 5 * k)) << "row " << 6 * k;
            uint32_t a = flat.at(x, 5 * k + 2), b = flat.at(x, 5 * k + 3),
                     p = tall.at(x, 6 * k + 3);
            // Each channel is bounded by itself; packed colours compared as whole numbers would
            // let red hide the other two.
            for (int shift = 0; shift <= 16; shift += 8) {
                int ca = int(a >> shift & 255), cb = int(b >> shift & 255),
                    cp = int(p >> shift & 255);
                ASSERT_TRUE(cp >= std::min(ca, cb) && cp <= std::max(ca, cb))
                    << "row " << 6 * k + 3 << " blends its two source rows";
            }
        }
    }
}

TEST(Render, NeverWritesOverAFileUnlessAsked) {
    TempDir dir;
    fs::path out = dir.out / "CAT.png";
    writeFile(out, "a picture of the user's");
    std::string why;
    EXPECT_FALSE(renderAnsiToPng("x", {}, out, why));
    // The reason given is the system's own text for the error, and the content read back shows
    // that the refusal left the file as it was.
    EXPECT_EQ(why, std::strerror(EEXIST));
    EXPECT_EQ(readText(out), "a picture of the user's");
    PictureRenderOptions replace;
    replace.replace = true;
    ASSERT_TRUE(renderAnsiToPng("x", replace, out, why)) << why;
    Png png = readPng(out);
    EXPECT_EQ(png.width, 640);
    EXPECT_EQ(png.height, 16) << "one line in the 8 x 16 font";
    EXPECT_FALSE(renderAnsiToPng("x", {}, dir.out / "no-such-dir" / "CAT.png", why));
    EXPECT_EQ(why, std::strerror(ENOENT));
}

TEST(Render, AnEmptyPictureIsOneBlankLine) {
    TempDir dir;
    std::string why;
    ASSERT_TRUE(renderAnsiToPng("", {}, dir.out / "empty.png", why)) << why;
    Png png = readPng(dir.out / "empty.png");
    // An unreadable file has height 0 and stops here; otherwise the loop over no pixels would
    // pass.
    ASSERT_EQ(png.height, 16);
    for (uint32_t p : png.pixels)
        ASSERT_EQ(p, 0u);
}

} // namespace
