// readgif on every file of the GIF corpus, checked against Pillow's reading of the first image.
#include <algorithm>
#include <cmath>
#include <map>

#include <gtest/gtest.h>

#include "run_readgif.h"

namespace {

// The files readgif takes for damaged, with the message it gives; it decodes all others.
const std::map<std::string, std::string> damagedFiles = {
    {"afl029.gif", "File ends too soon"},
    {"afl031.gif", "File ends too soon"},
    {"afl043.gif", "Damaged image data"},
    {"afl066.gif", "Image has zero size"},
    {"afl086.gif", "Image data ends too soon"},
    {"afl103.gif", "Damaged image data"},
    {"afl281.gif", "Damaged image data"},
    {"badcode.gif", "Damaged image data"},
    {"badmulti.gif", "Damaged block in the file"},
    {"bomb.gif", "Damaged image data"},
    {"concat.gif", "Damaged block in the file"},
    {"congrats.gif", "Image reaches outside the screen"},
    {"cs12.gif", "Damaged image data"},
    {"cs255.gif", "Damaged image data"},
    {"cs96a.gif", "Image has zero size"},
    {"cs96b.gif", "Image reaches outside the screen"},
    {"empty.gif", "File ends too soon"},
    {"gd5huge.gif", "Image data ends too soon"},
    {"gd5zero.gif", "Damaged block in the file"},
    {"hippotr.gif", "Image data ends too soon"},
    {"izero.gif", "File ends too soon"},
    {"izeroh.gif", "File ends too soon"},
    {"izerow.gif", "Damaged image data"},
    {"loop101.gif", "Image has zero size"},
    {"lzwof.gif", "Damaged image data"},
    {"lzwoob.gif", "Damaged image data"},
    // A code size of 11 is legal LZW, but giflib decodes no code size above 8.
    {"maxcodes.gif", "Damaged image data"},
    {"maxsize.gif", "No image in the file"},
    {"nodata.gif", "No image in the file"},
    {"noframes.gif", "No image in the file"},
    {"notrail.gif", "File ends before its trailer"},
    {"oob.gif", "Image reaches outside the screen"},
    {"oob4.gif", "Image reaches outside the screen"},
    {"oor117.gif", "Image data ends too soon"},
    {"ossfuzz.gif", "Damaged image data"},
    {"outside.gif", "Image reaches outside the screen"},
    {"overlap.gif", "Image reaches outside the screen"},
    {"oversize.gif", "Image reaches outside the screen"},
    {"php75571.gif", "Damaged block in the file"},
    {"pixnone.gif", "Image data ends too soon"},
    {"pixshort.gif", "Image data ends too soon"},
    {"pnoob.gif", "Image reaches outside the screen"},
    {"szero.gif", "No image in the file"},
    {"trunc.gif", "Image data ends too soon"},
    {"trunc15.gif", "Damaged block in the file"},
    {"trunchdr.gif", "File ends too soon"},
    {"trunclzw.gif", "Image data ends too soon"},
    {"zerodim.gif", "Image has zero size"},
    {"zwframe.gif", "Image has zero size"},
};

// With an error_code, a missing folder gives an empty loop instead of an exception. The list is
// built while the tests are being registered, before any of them runs.
std::vector<std::string> corpusFiles() {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(walkedFolder("gif"), error)) {
        if (entry.path().extension() == ".gif") {
            names.push_back(entry.path().filename().string());
        }
    }
    // A directory is walked in no set order; sorting keeps the test order the same between runs.
    std::sort(names.begin(), names.end());
    return names;
}

// Pillow's reading: the logical screen's indices with the first image placed on it.
struct Reference {
    int status = 4; // 0 whole, 3 only with truncated data allowed, 4 unreadable
    std::vector<uint8_t> indices;
    std::vector<uint8_t> table; // R, G, B of each entry
    // Three bytes make an entry, so a table of 768 bytes has 256.
    int entries() const { return static_cast<int>(table.size() / 3); }
};

// The script's exit status becomes the reference's status. Its two output files, the indices and a
// palette with .pal added to the name, are read only on 0 or 3; otherwise both vectors stay empty.
Reference readWithPillow(const TempDir& dir, const fs::path& gif) {
    fs::path out = dir.out / "pillow.bin";
    ProgramResult result = runProgramIn(
        dir.work, {"/usr/bin/python3", PILLOW_FRAME_SCRIPT, gif.string(), out.string()});
    Reference reference;
    reference.status = result.status;
    if (result.status == 0 || result.status == 3) {
        reference.indices = readBytes(out);
        reference.table = readBytes(out.string() + ".pal");
    }
    return reference;
}

struct Header {
    int width = 0, height = 0, aspectByte = 0;
};

// The screen size follows the six signature bytes, low byte first: 0x40 0x01 is 64 + 256 = 320. A
// file shorter than 13 bytes leaves all fields 0.
Header readHeader(const fs::path& gif) {
    std::vector<uint8_t> bytes = readBytes(gif);
    Header header;
    if (bytes.size() >= 13) {
        header.width = bytes[6] | bytes[7] << 8;
        header.height = bytes[8] | bytes[9] << 8;
        header.aspectByte = bytes[12];
    }
    return header;
}

// Moves through the screen by iterator with no range check, so the caller must first know that it
// holds all 64,000 bytes.
bool rowIsZero(const Decoded& decoded, int y) {
    auto row = decoded.screen.begin() + y * screenWidth;
    return std::all_of(row, row + screenWidth, [](uint8_t v) { return v == 0; });
}

// A picture of at most 320 x 200 is drawn 1:1: every row is Pillow's, or, in a file whose image
// data is damaged, one not finished and left 0.
void compareOneToOne(const Decoded& decoded, const Header& header, const Reference& reference,
                     bool wholeRowsOnly) {
    ASSERT_EQ(reference.indices.size(), static_cast<size_t>(header.width * header.height));
    int unfinished = 0;
    for (int y = 0; y < screenHeight; ++y) {
        bool same = true;
        for (int x = 0; x < screenWidth; ++x) {
            // Right of and below the picture the screen must be 0; the same test keeps the index
            // inside Pillow's data.
            int expected =
                x < header.width && y < header.height ? reference.indices[y * header.width + x] : 0;
            same = same && decoded.at(x, y) == expected;
        }
        // A row that differs may only be entirely 0, so a half-drawn row fails even in a damaged
        // file. A blank row that Pillow also has blank is not counted as unfinished.
        if (!same) {
            ASSERT_FALSE(wholeRowsOnly) << "row " << y << " differs from Pillow's";
            ASSERT_TRUE(rowIsZero(decoded, y)) << "row " << y << " differs from Pillow's";
            ++unfinished;
        }
    }
    ::testing::Test::RecordProperty("unfinished_rows", unfinished);
}

// The area a logical screen larger than 320 x 200 comes down to: the largest that keeps its
// proportions on a 4:3 monitor, where a 320 x 200 pixel is 1.2 times as tall as wide.
std::pair<int, int> fittedSize(const Header& header) {
    // GIF stores the pixel's width over its height as (byte + 15) / 64, so 49 means square; 0
    // means not given and is taken as 1:1. Keeping num and den apart lets the shape be compared in
    // whole numbers.
    int64_t num = header.aspectByte ? header.aspectByte + 15 : 1;
    int64_t den = header.aspectByte ? 64 : 1;
    int64_t w = header.width, h = header.height;
    // Halves go to the even number in the default rounding mode, so 2.5 gives 2. The clamp keeps a
    // very thin picture at least one pixel wide or high.
    auto rounded = [](int64_t p, int64_t q, int most) {
        int64_t n = q > 0 ? static_cast<int64_t>(std::nearbyint(double(p) / double(q))) : 0;
        return static_cast<int>(std::clamp<int64_t>(n, 1, most));
    };
    // Wide pictures fill the 320 columns. With square pixels, 640 x 200 compares 153,600 with
    // 64,000 and gets 320,000 / 3,840 = 83.3, so 83 rows; 640 x 480 is exactly 4:3 and gets 200.
    if (w * num * 240 >= h * 320 * den) {
        return {320, rounded(1600 * h * den, 6 * w * num, 200)};
    }
    // Tall pictures fill the 200 rows: 400 x 600 with square pixels gets 96,000 / 600 = 160
    // columns.
    return {rounded(240 * w * num, h * den, 320), 200};
}

// A picture brought down: nothing outside the fitted area, only entries of the table, and each
// pixel the entry nearest to its source area's mean colour (within what rounding the mean to
// whole levels can change).
void checkBroughtDown(const Decoded& decoded, const Header& header, const Reference& reference) {
    auto [shownWidth, shownHeight] = fittedSize(header);
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            if (x >= shownWidth || y >= shownHeight) {
                ASSERT_EQ(decoded.at(x, y), 0) << "outside the fitted area at " << x << ", " << y;
            } else if (reference.entries() > 0) {
                ASSERT_LT(decoded.at(x, y), reference.entries()) << "at " << x << ", " << y;
            }
        }
    }
    // The mean colours need Pillow's complete picture; with truncated data only the area and index
    // checks above apply.
    if (reference.status != 0 || reference.indices.empty()) {
        return;
    }
    // An index past the end of the table counts as black.
    auto level = [&](int index, int channel) {
        return index < reference.entries() ? reference.table[index * 3 + channel] : 0;
    };
    auto distance = [&](int index, const double* mean) {
        double sum = 0;
        for (int c = 0; c < 3; ++c) {
            sum += (level(index, c) - mean[c]) * (level(index, c) - mean[c]);
        }
        return std::sqrt(sum);
    };
    int64_t w = header.width, h = header.height;
    for (int ty = 0; ty < shownHeight; ++ty) {
        int y0 = static_cast<int>(ty * h / shownHeight);
        int y1 = std::max(y0 + 1, static_cast<int>((ty + 1) * h / shownHeight));
        for (int tx = 0; tx < shownWidth; ++tx) {
            int x0 = static_cast<int>(tx * w / shownWidth);
            // Each target pixel covers at least one source pixel, or the mean would divide by 0. A
            // 100 x 201 screen with square pixels is shown 119 wide, so column 0 would otherwise
            // run from 0 to 0.
            int x1 = std::max(x0 + 1, static_cast<int>((tx + 1) * w / shownWidth));
            double mean[3] = {0, 0, 0};
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    int index = reference.indices[y * w + x];
                    for (int c = 0; c < 3; ++c) {
                        mean[c] += level(index, c);
                    }
                }
            }
            for (double& m : mean) {
                m /= double(x1 - x0) * double(y1 - y0);
            }
            double best = 1e9;
            for (int i = 0; i < reference.entries(); ++i) {
                best = std::min(best, distance(i, mean));
            }
            // Rounding shifts a channel by at most half a level, and so the mean by at most the
            // root of 0.75, about 0.87. The distances to the chosen and to the best entry can each
            // change by that much, 1.74 together, just under 1.8. An equally near entry with
            // another index passes too.
            ASSERT_LE(distance(decoded.at(tx, ty), mean), best + 1.8)
                << "at " << tx << ", " << ty << ": not the entry nearest the mean";
        }
    }
}

class CorpusFile : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusFile, DecodesLikePillowOrReportsTheDamage) {
    const std::string& name = GetParam();
    fs::path gif = walkedFolder("gif") / name;
    Decoded decoded = runReadgif(gif);
    // This has to stop the test, because the comparisons below read pixels across the whole
    // screen. It holds for damaged files as well.
    ASSERT_EQ(decoded.screen.size(), static_cast<size_t>(screenWidth * screenHeight))
        << "readgif must always write the whole screen";
    auto damaged = damagedFiles.find(name);
    if (damaged == damagedFiles.end()) {
        EXPECT_EQ(decoded.status, 0);
        EXPECT_EQ(decoded.errors, "");
    } else {
        EXPECT_EQ(decoded.status, 1);
        expectMessage(decoded, damaged->second);
    }

    TempDir dir;
    Reference reference = readWithPillow(dir, gif);
    if (reference.status == 4) {
        return; // Pillow cannot read it either; readgif only had to end in good order
    }
    Header header = readHeader(gif);
    // Only these two messages excuse unfinished rows. A file with another fault, such as a missing
    // trailer, must still match in every row if Pillow read it whole.
    bool dataDamaged =
        damaged != damagedFiles.end() &&
        (damaged->second == "Image data ends too soon" || damaged->second == "Damaged image data");
    if (header.width <= screenWidth && header.height <= screenHeight) {
        // A larger picture is compared only if readgif succeeded; for a damaged one the status,
        // message and screen size are all that is checked.
        compareOneToOne(decoded, header, reference, reference.status == 0 && !dataDamaged);
    } else if (decoded.status == 0) {
        checkBroughtDown(decoded, header, reference);
    }
}

// The file's stem becomes the test's name, so stems must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Readgif, CorpusFile, ::testing::ValuesIn(corpusFiles()),
                         [](const auto& info) { return fs::path(info.param).stem().string(); });

// An empty or shrunken folder would just make fewer tests above; this count is what notices.
// Further files may be added freely.
TEST(ReadgifCorpus, IsThere) {
    if (!haveCollection())
        GTEST_SKIP() << "the larger collection of test pictures is not there (TG_TESTDATA)";
    EXPECT_GE(corpusFiles().size(), 141u);
}

} // namespace
