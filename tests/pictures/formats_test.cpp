// The JPEG, WebP and BMP readers against Pillow on the test pictures made by others and on
// variants made here, the faults they give, and the sizes they refuse.
#include <cmath>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "tests/pictures/reading.h"

namespace {

using pictures::Fault;
using pictures::Format;

// One file and what is expected of it; the reason is printed with any failure.
struct Sample {
    const char* name;
    Format format;
    int tolerance; // per channel, against Pillow
    const char* why;
};

// Pictures whose second opinion is Pillow on the same library, or the same pixels; `pathOf`
// says where a sample's file is.
void expectLikePillow(const std::vector<Sample>& samples,
                      fs::path (*pathOf)(const std::string& name)) {
    // Pillow is asked once for all the files, and its answers are matched by position, so files,
    // samples and readings must stay in the same order.
    std::vector<fs::path> files;
    for (const Sample& sample : samples)
        files.push_back(pathOf(sample.name));
    std::vector<PillowReading> pillow = pillowReadings(files);
    for (size_t i = 0; i < files.size(); ++i) {
        const Sample& sample = samples[i];
        SCOPED_TRACE(std::string(sample.name) + ": " + sample.why);
        Reading ours = readFile(files[i]);
        // A failed ASSERT leaves this function, so the samples after it go unchecked; the EXPECT
        // checks let the loop go on.
        ASSERT_EQ(ours.fault, Fault::none) << pictures::faultText(ours.fault);
        ASSERT_TRUE(pillow[i].read);
        EXPECT_EQ(ours.picture.info.format, sample.format);
        // The sizes must agree before the pixels are compared, since the two buffers are matched
        // position by position.
        ASSERT_EQ(ours.picture.info.width, pillow[i].width);
        ASSERT_EQ(ours.picture.info.height, pillow[i].height);
        // The number of rows delivered is checked apart from the size announced, so a reader that
        // stops early is caught.
        EXPECT_EQ(ours.picture.rows, pillow[i].height);
        EXPECT_EQ(differingPixels(ours.picture.rgb, pillow[i].rgb, sample.tolerance), 0);
        // A palette picture keeps its own table, but libtiff gives every TIFF as colours.
        if (!pillow[i].indices.empty() && sample.format != Format::tiff) {
            EXPECT_EQ(ours.picture.indices, pillow[i].indices) << "the file's own indices";
        }
    }
}

TEST(OtherPictures, ReadLikePillow) {
    const std::vector<Sample> samples = {
        {"testorig.jpg", Format::jpeg, 0, "baseline; Pillow runs the same libjpeg-turbo"},
        {"testimgint.jpg", Format::jpeg, 0, "integer DCT"},
        {"testimgari.jpg", Format::jpeg, 0, "arithmetic coding"},
        {"shira_bird8.bmp", Format::bmp, 0, "24-bit BMP"},
        {"vgl_6434_0018a.bmp", Format::bmp, 0, "24-bit BMP, rows padded"},
        {"vgl_6548_0026a.bmp", Format::bmp, 0, "24-bit BMP"},
        {"vgl_5674_0098.png", Format::png, 0, "an ICC profile, ignored"},
        {"monkey16.png", Format::png, 0, "16 bits a channel to their top 8"},
    };
    expectLikePillow(samples, otherPicturePath);
}

// The file is a JPEG, but with samples deeper than 8 bits. The fault must be the one for a kind
// that isn't supported, not for damage, and no row may reach the sink.
TEST(OtherPictures, TwelveBitJpegIsUnsupported) {
    Reading reading = readFile(otherPicturePath("monkey12.jpg"));
    EXPECT_EQ(reading.fault, Fault::unsupported);
    EXPECT_EQ(reading.picture.rows, 0);
}

// Variants no test folder holds, made from one photograph by Pillow and ImageMagick.
class MadePictures : public MadeOnce<MadePictures> {
  protected:
    static void SetUpTestSuite() {
        std::string source = otherPicturePath("vgl_5674_0098.png").string();
        makePictures(
            {{source, "-colors", "16", "-type", "Palette", "BMP3:p4.bmp"},
             {source, "-colors", "200", "-compress", "RLE", "BMP3:rle8.bmp"},
             {source, "-alpha", "set", "-channel", "A", "-evaluate", "set", "50%", "+channel",
              "BMP:a32.bmp"},
             {source, "-define", "tiff:rows-per-strip=1", "-compress", "zip", "strips.tif"},
             {source, "-define", "tiff:tile-geometry=64x64", "-compress", "lzw", "tiled.tif"},
             {source, "-resize", "1280x1024!", "-quality", "80", "large.webp"}});
    }
};

TEST_F(MadePictures, ReadLikePillow) {
    const std::vector<Sample> samples = {
        {"lossless.webp", Format::webp, 0, "lossless WebP"},
        {"lossy.webp", Format::webp, 0, "lossy WebP; Pillow runs the same libwebp"},
        {"alpha.webp", Format::webp, 0, "alpha composited onto black"},
        {"anim.webp", Format::webp, 0, "an animation: its first frame"},
        {"progressive.jpg", Format::jpeg, 0, "progressive JPEG"},
        {"grey.jpg", Format::jpeg, 0, "greyscale JPEG"},
        {"cmyk.jpg", Format::jpeg, 1, "CMYK JPEG"},
        {"palette8.bmp", Format::bmp, 0, "8-bit palette BMP: its own table and indices"},
        {"p4.bmp", Format::bmp, 0, "4-bit palette BMP"},
        {"rle8.bmp", Format::bmp, 0, "run-length coded 8-bit BMP"},
        {"a32.bmp", Format::bmp, 0, "32-bit BMP with alpha, composited onto black"},
        {"rgb.tif", Format::tiff, 0, "LZW-compressed RGB TIFF; Pillow runs the same libtiff"},
        {"palette.tif", Format::tiff, 0, "palette TIFF, as RGB"},
        {"alpha.tif", Format::tiff, 0, "RGBA TIFF, composited onto black by libtiff"},
        {"grey16.tif", Format::tiff, 1, "16-bit grey TIFF: libtiff rounds where Pillow cuts"},
        {"strips.tif", Format::tiff, 0, "a strip a row, read in bands of 64 and a last of 32"},
        {"tiled.tif", Format::tiff, 0, "tiles of 64 x 64, read a row of tiles at a time"},
    };
    expectLikePillow(samples, made);
}

// The lossless WebP holds the PNG's pixels exactly.
TEST_F(MadePictures, LosslessWebpHoldsThePngsPixels) {
    Reading webp = readFile(made("lossless.webp"));
    Reading png = readFile(otherPicturePath("vgl_5674_0098.png"));
    ASSERT_EQ(webp.fault, Fault::none);
    EXPECT_EQ(webp.picture.rgb, png.picture.rgb);
}

// A picture read on its own may be decoded on libwebp's second thread, while the machine has
// a processor idle (on a busy one both readings below take one thread): the same rows either
// way, every one of them, whole and brought down.
TEST_F(MadePictures, AWebpOnASecondThreadGivesTheSameRows) {
    for (pictures::Size wanted : {pictures::Size{}, pictures::Size{320, 200}}) {
        pictures::allowSecondThread(false);
        Reading one = readFile(made("large.webp"), wanted);
        pictures::allowSecondThread(true);
        Reading two = readFile(made("large.webp"), wanted);
        pictures::allowSecondThread(false);
        ASSERT_EQ(one.fault, Fault::none);
        ASSERT_EQ(two.fault, Fault::none);
        EXPECT_EQ(two.picture.rows, two.picture.info.height);
        EXPECT_EQ(two.picture.info.width, one.picture.info.width);
        EXPECT_EQ(two.picture.rgb, one.picture.rgb);
    }
}

// Asked for less, JPEG brings the picture down by halvings in its DCT; WebP through its own
// scaler; other formats come whole. Never below what was asked.
TEST_F(MadePictures, BroughtDownWhileDecodingWhenTheSinkWantsLess) {
    // The expected size is the smallest step that still covers what is wanted in both directions.
    struct Case {
        fs::path file;
        pictures::Size wanted;
        int width, height;
        const char* why;
    };
    // For the 227 x 149 JPEG, a wish for 50 x 30 gives a quarter, 57 x 38, as an eighth would be
    // only 29 x 19. A wish for 120 x 60 gives the whole picture, because half of it is 114 wide.
    const Case cases[] = {
        {otherPicturePath("testorig.jpg"), {50, 30}, 57, 38, "a quarter: 227 / 4 rounded up"},
        {otherPicturePath("testorig.jpg"), {100, 60}, 114, 75, "a half"},
        {otherPicturePath("testorig.jpg"), {20, 10}, 29, 19, "an eighth, the most there is"},
        {otherPicturePath("testorig.jpg"), {120, 60}, 227, 149, "more than half: whole"},
        {made("progressive.jpg"), {30, 20}, 30, 24, "progressive, a quarter"},
        {made("lossy.webp"), {30, 20}, 30, 24, "WebP, a quarter"},
        {otherPicturePath("vgl_5674_0098.png"), {30, 20}, 120, 96, "PNG: always whole"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.filename().string() + ": " + c.why);
        Reading scaled = readFile(c.file, c.wanted);
        ASSERT_EQ(scaled.fault, Fault::none);
        EXPECT_EQ(scaled.picture.info.width, c.width);
        EXPECT_EQ(scaled.picture.info.height, c.height);
        EXPECT_EQ(scaled.picture.rows, c.height);
        // The file's own width must survive the scaling: a JPEG brought down to 57 still reports
        // 227. When the scaled width is already wrong, the comparison is with 0 and fails as well.
        EXPECT_EQ(scaled.picture.info.fileWidth,
                  scaled.picture.info.width == c.width ? readFile(c.file).picture.info.width : 0);
        // Each pixel stays near the mean of the area of the whole picture it stands for.
        Reading whole = readFile(c.file);
        const auto& big = whole.picture;
        const auto& small = scaled.picture;
        // The two readings have different sizes, so they can't be compared pixel by pixel; a wrong
        // offset or mixed-up channels would still raise the mean error.
        EXPECT_LT(meanAreaError({big.rgb, big.info.width, big.info.height},
                                {small.rgb, small.info.width, small.info.height}),
                  12.0);
    }
}

// Stopping at any row leaves the library's state clean (the sanitizers watch the rest).
TEST_F(MadePictures, StopWhenTheSinkSaysSo) {
    for (const fs::path& file :
         {otherPicturePath("testorig.jpg"), made("progressive.jpg"), made("lossy.webp"),
          made("anim.webp"), made("palette8.bmp"), otherPicturePath("shira_bird8.bmp")}) {
        // 0 stops before any row is taken, 1 straight after the first, and 7 in the middle of the
        // picture.
        for (int stopAfter : {0, 1, 7}) {
            Collector collector;
            collector.stopAfter = stopAfter;
            // Stopping is the sink's choice and not a fault of the file, so the reader must report
            // none.
            EXPECT_EQ(pictures::readPicture(file.c_str(), collector), Fault::none);
            // An equal count also shows that no further row is delivered once the sink has said
            // stop.
            EXPECT_EQ(collector.picture.rows, stopAfter) << file.filename();
        }
    }
}

// A file cut short is refused, wherever the cut falls.
TEST_F(MadePictures, CutFilesAreRefused) {
    for (const fs::path& file :
         {otherPicturePath("testorig.jpg"), made("progressive.jpg"), made("lossy.webp"),
          made("lossless.webp"), made("anim.webp"), made("palette8.bmp"), made("rle8.bmp"),
          otherPicturePath("shira_bird8.bmp"), made("rgb.tif"), made("alpha.tif")}) {
        std::vector<uint8_t> bytes = readBytes(file);
        // 20 bytes still hold the signature, so the format is recognised and the answer must be
        // damaged, not an unknown format. The longer cuts fall further into the file.
        for (size_t length : {size_t(20), bytes.size() / 3, bytes.size() * 2 / 3}) {
            Collector collector;
            // The reader gets the full buffer but a shorter length, so only the length tells it
            // where the file ends.
            Fault fault = pictures::readPictureMemory(bytes.data(), length, collector);
            EXPECT_EQ(fault, Fault::damaged) << file.filename() << " cut to " << length;
        }
    }
}

// Writes the low count bytes of the value, highest first when big is set. 8000 is 0x1F40 and
// becomes 1F 40, or 40 1F otherwise. The bytes must already exist, as the vector isn't grown, and
// count may be at most 4, the width of the value.
void putWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int count, bool big) {
    for (int i = 0; i < count; ++i) {
        int shift = big ? 8 * (count - 1 - i) : 8 * i;
        bytes[at + size_t(i)] = uint8_t(value >> shift);
    }
}

// The offset of a JPEG's frame header (SOF0 or SOF2), where its height and width follow.
size_t frameHeader(const std::vector<uint8_t>& bytes) {
    // The search starts after the two bytes of the start marker, so 0 is free to mean that nothing
    // was found. The bound keeps the height and width, up to 8 bytes after the marker, inside the
    // file.
    for (size_t i = 2; i + 9 < bytes.size(); ++i) {
        if (bytes[i] == 0xff && (bytes[i + 1] == 0xc0 || bytes[i + 1] == 0xc2)) {
            return i;
        }
    }
    return 0;
}

// Files that claim sizes no sane picture has are refused before anything is allocated for
// their pixels.
TEST_F(MadePictures, ClaimedSizesBeyondTheLimitsAreRefused) {
    struct Case {
        fs::path file;
        uint32_t width, height;
        const char* why;
    };
    // The files are sound apart from the size written into them. 100000 x 100000 is 10 billion
    // pixels, more than 32 bits can count, and 16383 is the largest value 14 bits hold.
    const Case cases[] = {
        {otherPicturePath("testorig.jpg"), 65500, 65500, "baseline JPEG past the streamed limit"},
        {made("progressive.jpg"), 8000, 8000, "progressive JPEG, held whole: past its limit"},
        {made("lossy.webp"), 16383, 16383, "WebP, held whole"},
        {otherPicturePath("shira_bird8.bmp"), 100000, 100000, "BMP, held whole"},
        {otherPicturePath("shira_bird8.bmp"), 6000, 6000, "BMP just past the whole limit"},
        {made("grey16.tif"), 8192, 8192, "TIFF, held whole"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<uint8_t> bytes = readBytes(c.file);
        std::string name = c.file.filename().string();
        // Each format keeps its size in another place and byte order, so the extension picks how
        // it is patched.
        if (name.ends_with(".jpg")) {
            size_t at = frameHeader(bytes);
            ASSERT_GT(at, 0u);
            // The marker takes 2 bytes, the segment length 2 and the sample precision 1, so the
            // height is at 5 and the width follows at 7, both with the high byte first.
            putWord(bytes, at + 5, c.height, 2, true);
            putWord(bytes, at + 7, c.width, 2, true);
        } else if (name.ends_with(".tif")) {
            // The first directory's ImageWidth (256) and ImageLength (257), made LONG values.
            size_t directory = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | size_t(bytes[7]) << 24;
            size_t entries = bytes[directory] | bytes[directory + 1] << 8;
            for (size_t i = 0; i < entries; ++i) {
                // A directory is a 2-byte count followed by entries of 12 bytes: tag, type, number
                // of values, and the value itself at 8. The reads and writes here take the low
                // byte first, so the file must be a little-endian TIFF.
                size_t entry = directory + 2 + 12 * i;
                int tag = bytes[entry] | bytes[entry + 1] << 8;
                if (tag == 256 || tag == 257) {
                    // Type 4 is LONG. The type has to change with the value, or a field stored as
                    // SHORT would be read as two bytes only.
                    putWord(bytes, entry + 2, 4, 2, false);
                    putWord(bytes, entry + 4, 1, 4, false);
                    putWord(bytes, entry + 8, tag == 256 ? c.width : c.height, 4, false);
                }
            }
        } else if (name.ends_with(".webp")) {
            // A lossy WebP: 14-bit width and height after the key frame's start code.
            ASSERT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "VP8 ");
            // The RIFF header takes 12 bytes, the chunk header 8, the frame tag 3 and the start
            // code 3, which puts the width at 26. The top two bits of each word are a scaling hint
            // and become 0 here.
            putWord(bytes, 26, c.width, 2, false);
            putWord(bytes, 28, c.height, 2, false);
        } else {
            // The BMP file header takes 14 bytes and the size of the info header 4, so the width
            // is at 18 and the height at 22, low byte first.
            putWord(bytes, 18, c.width, 4, false);
            putWord(bytes, 22, c.height, 4, false);
        }
        Collector collector;
        // The pixel data is far too short for the claimed size, so a reader that began decoding
        // would report damage. Getting tooLarge shows that the size is judged first.
        EXPECT_EQ(pictures::readPictureMemory(bytes.data(), bytes.size(), collector),
                  Fault::tooLarge);
        // The sink must not even hear of the picture, as it might allocate for the claimed size
        // itself.
        EXPECT_FALSE(collector.began);
    }
}

// Small files that claim pictures whose reading would hold far more than their bytes justify
// (tests/pictures/bad, named after what they claim) are refused before anything is handed on;
// each is within the pixel limits above, so that only the memory budget refuses it.
TEST(MemoryBudget, SmallFilesClaimingLargePicturesAreRefused) {
    struct Case {
        const char* file;
        const char* why;
    };
    const Case cases[] = {
        {"jpeg-progressive-cmyk-5792.jpg", "268 MB of coefficients, from 697 bytes"},
        {"png-interlaced-rgba16-5792.png", "an interlaced picture of 268 MB held whole"},
        {"tiff-one-strip-rgba16-5792.tif", "one strip of 268 MB, and a raster of 134 MB"},
        {"webp-lossless-gradient-4096.webp",
         "libwebp's 67 MB of lossless pixels held whole, from 6 KB, though the output is small"},
        {"webp-lossy-alpha-gradient-4096.webp",
         "an alpha plane of 17 MB and libwebp's 67 MB of its lossless pixels, from 49 KB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.why);
        Reading reading = readFile(fs::path(TG_SOURCE_DIR) / "tests/pictures/bad" / c.file);
        EXPECT_EQ(reading.fault, Fault::tooLarge) << pictures::faultText(reading.fault);
        EXPECT_EQ(reading.picture.rows, 0);
    }
}

// Every size check comes before the first row: a reading stopped there says whether the
// picture is refused for its size, without decoding it.
class SizeOnly final : public pictures::RowSink {
  public:
    bool begin(const pictures::PictureInfo&) override { return false; }
    bool row(int, const uint8_t*) override { return false; }
};

// The budget refuses no picture of the shared test data: the files refused as too large are
// those the pixel limits refused before it (refused_as_too_large.txt), and the rest pass on
// to their rows (the memory benchmark converts them all, before and after).
TEST(MemoryBudget, RefusesNoTestPictureThePixelLimitsTake) {
    if (!haveCollection())
        GTEST_SKIP() << "the larger collection of test pictures is not there (TG_TESTDATA)";
    std::set<std::string> expected;
    std::ifstream list(fs::path(TG_SOURCE_DIR) / "tests/pictures/refused_as_too_large.txt");
    for (std::string line; std::getline(list, line);) {
        if (!line.empty() && line[0] != '#')
            expected.insert(line);
    }
    ASSERT_FALSE(expected.empty());
    std::set<std::string> refused;
    int read = 0, files = 0;
    for (const char* folder : {"png", "other", "gif"}) {
        for (const auto& entry : fs::directory_iterator(walkedFolder(folder))) {
            ++files;
            SizeOnly sizeOnly;
            Fault fault = pictures::readPicture(entry.path().c_str(), sizeOnly);
            if (fault == Fault::tooLarge)
                refused.insert(std::string(folder) + "/" + entry.path().filename().string());
            read += fault == Fault::none;
        }
    }
    EXPECT_EQ(refused, expected);
    EXPECT_GT(files, 1000);
    EXPECT_GT(read, 400) << "the folders hold that many readable pictures";
}

TEST(Formats, ToldByTheirFirstBytes) {
    struct Case {
        std::string head;
        Format format;
    };
    // Heads with zero bytes are given their length, because a plain literal would end at the first
    // zero. RIFF alone isn't enough, as the WAVE head shows, and a BMP also needs a known info
    // header size: 0x28, which is 40, is taken and 41 is not.
    const Case cases[] = {
        {"GIF87a", Format::gif},
        {"GIF89a", Format::gif},
        {"\x89PNG\r\n\x1a\n", Format::png},
        {"\x89PNG\r\n\x1a", Format::unknown}, // cut signature
        {"\xff\xd8\xff\xe0", Format::jpeg},
        {std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), Format::webp},
        {std::string("RIFF\x10\0\0\0WAVEfmt ", 16), Format::unknown},
        {std::string("BM\0\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0", 18), Format::bmp},
        {std::string("BM\0\0\0\0\0\0\0\0\x36\0\0\0\x29\0\0\0", 18), Format::unknown},
        {std::string("II*\0", 4), Format::tiff},
        {std::string("MM\0*", 4), Format::tiff},
        {"plain text", Format::unknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            pictures::formatOf(reinterpret_cast<const uint8_t*>(c.head.data()), c.head.size()),
            c.format)
            << c.head;
    }
}

} // namespace
