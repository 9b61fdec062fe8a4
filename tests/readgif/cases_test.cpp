// readgif on small GIF files made here: placement, interlacing, bringing large pictures down,
// colour tables, the aspect byte and damaged files.
#include <gtest/gtest.h>

#include "run_readgif.h"
#include "tests/support/gif_maker.h"

namespace {

std::vector<Rgb> greyRamp(int entries) {
    std::vector<Rgb> table;
    for (int i = 0; i < entries; ++i) {
        auto level = static_cast<uint8_t>(i * 255 / (entries - 1));
        table.push_back({level, level, level});
    }
    return table;
}

// Distinct rows and columns, so that a misplaced row or column shows.
int pattern(int x, int y) {
    return (y * 17 + x * 3 + 1) % 256;
}

int countOf(const Decoded& decoded, int index) {
    return static_cast<int>(std::count(decoded.screen.begin(), decoded.screen.end(), index));
}

struct PlacementCase {
    const char* name;
    int screenWidth, screenHeight, left, top, width, height;
    bool interlaced;
};

void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.name;
}

class Placement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, DrawsTheImageAtItsPlaceAndLeavesTheRestZero) {
    const PlacementCase& c = GetParam();
    TempDir dir;
    GifPicture gif{c.screenWidth, c.screenHeight, 0,  greyRamp(256), c.left, c.top, c.width,
                   c.height,      c.interlaced,   {}, pattern};
    Decoded decoded = runReadgifOn(dir, makeGif(gif));
    EXPECT_EQ(decoded.status, 0);
    EXPECT_EQ(decoded.errors, "");
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            bool inImage =
                x >= c.left && x < c.left + c.width && y >= c.top && y < c.top + c.height;
            int expected = inImage ? pattern(x - c.left, y - c.top) : 0;
            ASSERT_EQ(decoded.at(x, y), expected) << "at (" << x << ", " << y << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Readgif, Placement,
    ::testing::Values(PlacementCase{"WholeScreen", 320, 200, 0, 0, 320, 200, false},
                      PlacementCase{"Offset", 10, 8, 4, 5, 3, 2, false},
                      PlacementCase{"InterlacedWholeScreen", 320, 200, 0, 0, 320, 200, true},
                      PlacementCase{"Interlaced19Rows", 7, 19, 0, 0, 7, 19, true},
                      PlacementCase{"InterlacedAtOffset", 40, 30, 3, 2, 5, 9, true},
                      PlacementCase{"InterlacedSinglePixel", 5, 5, 3, 2, 1, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct FitCase {
    const char* name;
    int width, height, aspectByte;
    bool interlaced;
    int shownWidth, shownHeight;
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.name;
}

class Fit : public ::testing::TestWithParam<FitCase> {};

// A white picture on a black-and-white table shows exactly the area it is brought down to.
TEST_P(Fit, KeepsTheProportionsThatA43MonitorShows) {
    const FitCase& c = GetParam();
    TempDir dir;
    GifPicture gif{
        c.width,  c.height,     c.aspectByte, {{0, 0, 0}, {255, 255, 255}}, 0, 0, c.width,
        c.height, c.interlaced, {},           [](int, int) { return 1; }};
    Decoded decoded = runReadgifOn(dir, makeGif(gif));
    EXPECT_EQ(decoded.status, 0);
    EXPECT_EQ(countOf(decoded, 1), c.shownWidth * c.shownHeight);
    EXPECT_EQ(decoded.at(c.shownWidth - 1, c.shownHeight - 1), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Readgif, Fit,
    ::testing::Values(FitCase{"VgaFillsTheScreen", 640, 480, 0, false, 320, 200},
                      FitCase{"FullHd", 1920, 1080, 0, false, 320, 150},
                      FitCase{"OneColumnTooWide", 321, 200, 0, false, 320, 166},
                      FitCase{"OneRowTooTall", 320, 201, 0, false, 320, 168},
                      FitCase{"Tall", 100, 1000, 0, false, 24, 200},
                      FitCase{"Wide", 2000, 100, 0, false, 320, 13},
                      FitCase{"OneRow", 5000, 1, 0, false, 320, 1},
                      FitCase{"OneColumn", 1, 1000, 0, false, 1, 200},
                      FitCase{"AspectOneToOne", 400, 300, 49, false, 320, 200},
                      FitCase{"AspectTwiceAsWide", 640, 480, 113, false, 320, 100},
                      FitCase{"AspectHalfAsWide", 640, 480, 17, false, 160, 200},
                      FitCase{"InterlacedVga", 640, 480, 0, true, 320, 200},
                      FitCase{"InterlacedSquare", 1000, 1000, 0, true, 240, 200}),
    [](const auto& info) { return std::string(info.param.name); });

// 1600 x 1200 comes down to 320 x 200 with each screen pixel averaging a 5 x 6 block.
constexpr int blockWidth = 5;
constexpr int blockHeight = 6;

const std::vector<Rgb> averagingTable = {
    {0, 0, 0},   {255, 255, 255}, {120, 120, 120}, {200, 200, 200},
    {255, 0, 0}, {0, 0, 255},     {128, 0, 128},   {0, 255, 0},
};

struct Block {
    int column, row;              // on the 320 x 200 screen
    int (*pixel)(int bx, int by); // within the block, 0..4 x 0..5
    int expected;
};

const Block blocks[] = {
    {1, 1, [](int bx, int by) { return (bx + by) % 2; }, 2}, // grey 127.5: 120, not 200
    {3, 1, [](int bx, int by) { return bx == 2 && by == 3 ? 1 : 0; }, 0}, // one white in 30
    {5, 1, [](int bx, int by) { return bx * 6 + by < 20 ? 1 : 0; }, 3},   // 170: 200
    {7, 1, [](int bx, int by) { return (bx * 6 + by) % 2 ? 4 : 5; }, 6},  // red, blue: purple
    {9, 1, [](int, int) { return 4; }, 4},
    {319, 199, [](int bx, int) { return bx < 4 ? 7 : 3; }, 7}, // the last block, mostly green
};

int averagingPixel(int x, int y) {
    for (const Block& b : blocks) {
        int bx = x - b.column * blockWidth;
        int by = y - b.row * blockHeight;
        if (bx >= 0 && bx < blockWidth && by >= 0 && by < blockHeight) {
            return b.pixel(bx, by);
        }
    }
    return 0;
}

class Averaging : public ::testing::TestWithParam<bool> {};

TEST_P(Averaging, TakesTheTableEntryNearestToEachAreasMeanColour) {
    TempDir dir;
    GifPicture gif{1600, 1200, 0, averagingTable, 0, 0, 1600, 1200, GetParam(), {}, averagingPixel};
    Decoded decoded = runReadgifOn(dir, makeGif(gif));
    EXPECT_EQ(decoded.status, 0);
    int shown = 0;
    for (const Block& b : blocks) {
        EXPECT_EQ(decoded.at(b.column, b.row), b.expected)
            << "block at (" << b.column << ", " << b.row << ")";
        shown += b.expected != 0 ? 1 : 0;
    }
    EXPECT_EQ(countOf(decoded, 0), screenWidth * screenHeight - shown);
}

INSTANTIATE_TEST_SUITE_P(Readgif, Averaging, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Interlaced" : "InOrder"; });

// Greys 127, 128 and 129 and blocks of two of them: a mean half-way between two levels goes
// to the even one, either side of it to the nearer. The blocks are the screen pixels of
// pictures 320 blocks wide: 1600 x 1200 comes down to 320 x 200 by blocks of 5 x 6 pixels,
// 2560 x 16 to 320 x 2 by blocks of 8 x 8, 9600 x 72 to 320 x 2 by blocks of 30 x 36 (an
// area of 1,080, far above the small ones).
const std::vector<Rgb> greysTable = {{0, 0, 0}, {127, 127, 127}, {128, 128, 128}, {129, 129, 129}};

// The block's first half of its pixels (column by column) and `more` of entry `from`, the rest
// of `to`.
struct HalfWayBlock {
    int column;
    int more, from, to;
    int expected;
};

const HalfWayBlock halfWayBlocks[] = {
    {1, 0, 1, 2, 2},  // 127.5: up to 128
    {3, 0, 2, 3, 2},  // 128.5: down to 128
    {5, -1, 2, 3, 3}, // just above 128.5: 129
    {7, 1, 1, 2, 1},  // just below 127.5: 127
};

struct BlockSize {
    const char* name;
    int width, height; // of the block
    int pictureHeight;
};

class HalfWay : public ::testing::TestWithParam<BlockSize> {};

TEST_P(HalfWay, TakesMeansHalfWayToTheEvenLevel) {
    BlockSize size = GetParam();
    TempDir dir;
    auto pixel = [size](int x, int y) {
        for (const HalfWayBlock& b : halfWayBlocks) {
            int bx = x - b.column * size.width;
            int by = y - size.height;
            if (bx >= 0 && bx < size.width && by >= 0 && by < size.height) {
                return bx * size.height + by < size.width * size.height / 2 + b.more ? b.from
                                                                                     : b.to;
            }
        }
        return 0;
    };
    int width = screenWidth * size.width;
    int height = size.pictureHeight;
    GifPicture gif{width, height, 0, greysTable, 0, 0, width, height, false, {}, pixel};
    Decoded decoded = runReadgifOn(dir, makeGif(gif));
    EXPECT_EQ(decoded.status, 0);
    for (const HalfWayBlock& b : halfWayBlocks) {
        EXPECT_EQ(decoded.at(b.column, 1), b.expected) << "block at column " << b.column;
    }
}

INSTANTIATE_TEST_SUITE_P(Readgif, HalfWay,
                         ::testing::Values(BlockSize{"FiveBySix", 5, 6, 1200},
                                           BlockSize{"EightByEight", 8, 8, 16},
                                           BlockSize{"ThirtyByThirtySix", 30, 36, 72}),
                         [](const auto& info) { return std::string(info.param.name); });

// White and, behind it, every colour one to 85 levels below it in one channel: any error in
// a mean of white picks another entry.
std::vector<Rgb> whiteAndItsNeighbours() {
    std::vector<Rgb> table = {{0, 0, 0}, {255, 255, 255}};
    for (int off = 1; table.size() < 256; ++off) {
        auto level = static_cast<uint8_t>(255 - off);
        table.push_back({level, 255, 255});
        table.push_back({255, level, 255});
        if (table.size() < 256) {
            table.push_back({255, 255, level});
        }
    }
    return table;
}

class WideBands : public ::testing::TestWithParam<bool> {};

// 546 x 16384 pixels four times as tall as wide come down to 2 x 200: bands of 273 columns and
// 81 or 82 rows, whose sums are unpacked every 30 rows, where 30 rows of 273 white pixels come
// within 0.5% of what a packed channel holds. Every screen pixel stays exactly white.
TEST_P(WideBands, AverageWhiteToWhiteWhereTheSumsNearTheirLimit) {
    TempDir dir;
    GifPicture gif{546,   16384,      1,  whiteAndItsNeighbours(),   0, 0, 546,
                   16384, GetParam(), {}, [](int, int) { return 1; }};
    Decoded decoded = runReadgifOn(dir, makeGif(gif));
    EXPECT_EQ(decoded.status, 0);
    for (int y = 0; y < screenHeight; ++y) {
        ASSERT_EQ(decoded.at(0, y), 1) << "row " << y;
        ASSERT_EQ(decoded.at(1, y), 1) << "row " << y;
    }
    EXPECT_EQ(countOf(decoded, 1), 2 * screenHeight);
}

INSTANTIATE_TEST_SUITE_P(Readgif, WideBands, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Interlaced" : "InOrder"; });

// Three columns left of the image are not drawn and count as index 0, here blue: with two
// white columns that makes (102, 102, 255), not the (102, 102, 102) of black.
TEST(ReadgifScaled, CountsPixelsTheImageDoesNotCoverAsIndexZero) {
    TempDir dir;
    std::vector<Rgb> table = {{0, 0, 255}, {255, 255, 255}, {102, 102, 255}, {102, 102, 102}};
    GifPicture gif{1600, 1200, 0, table, 3, 0, 1597, 1200, false, {}, [](int, int) { return 1; }};
    Decoded decoded = runReadgifOn(dir, makeGif(gif));
    EXPECT_EQ(decoded.status, 0);
    for (int y = 0; y < screenHeight; ++y) {
        ASSERT_EQ(decoded.at(0, y), 2) << "row " << y;
        ASSERT_EQ(decoded.at(1, y), 1) << "row " << y;
    }
}

// A checkerboard of entries 1 and 2 averages to grey in the local table and to white in the
// global one.
TEST(ReadgifScaled, AveragesInTheLocalTableWhenTheImageHasOne) {
    TempDir dir;
    std::vector<Rgb> global = {{0, 0, 0}, {255, 255, 255}, {255, 255, 255}, {128, 128, 128}};
    std::vector<Rgb> local = {{0, 0, 0}, {255, 255, 255}, {0, 0, 0}, {128, 128, 128}};
    GifPicture gif{1600, 1200, 0, global, 0, 0, 1600, 1200, false, local, [](int x, int y) {
                       return 1 + (x + y) % 2;
                   }};
    Decoded decoded = runReadgifOn(dir, makeGif(gif));
    EXPECT_EQ(decoded.status, 0);
    EXPECT_EQ(countOf(decoded, 3), screenWidth * screenHeight);
}

// With no table there are no colours to average: each screen pixel takes the index at the
// top left of its area, here 2 x 2.4 pixels of a 640 x 480 picture.
TEST(ReadgifScaled, SamplesIndicesWhenTheFileHasNoTable) {
    TempDir dir;
    GifPicture gif{640, 480, 0, {}, 0, 0, 640, 480, false, {}, pattern};
    Decoded decoded = runReadgifOn(dir, makeGif(gif));
    EXPECT_EQ(decoded.status, 0);
    for (int ty = 0; ty < screenHeight; ++ty) {
        for (int tx = 0; tx < screenWidth; ++tx) {
            ASSERT_EQ(decoded.at(tx, ty), pattern(2 * tx, ty * 480 / 200))
                << "at (" << tx << ", " << ty << ")";
        }
    }
}

int noise(int x, int y) {
    return (x * 7 + y * 13 + (x * y) % 11) % 256;
}

class CutImageData : public ::testing::TestWithParam<bool> {};

// The rows finished before the data ran out are drawn, in the file's row order; the rest are 0.
TEST_P(CutImageData, LeavesTheRowsFinishedAndSaysSo) {
    bool interlaced = GetParam();
    TempDir dir;
    GifPicture gif{200, 100, 0, greyRamp(256), 0, 0, 200, 100, interlaced, {}, noise};
    std::vector<uint8_t> file = makeGif(gif);
    file.resize(file.size() / 2);
    Decoded decoded = runReadgifOn(dir, file);
    EXPECT_EQ(decoded.status, 1);
    expectMessage(decoded, "Image data ends too soon");
    std::vector<int> order = rowsInFileOrder(100, interlaced);
    auto rowIs = [&](int y, auto value) {
        for (int x = 0; x < screenWidth; ++x) {
            if (decoded.at(x, y) != value(x)) {
                return false;
            }
        }
        return true;
    };
    auto imageRow = [&](int y) { return [y](int x) { return x < 200 ? noise(x, y) : 0; }; };
    auto zeroRow = [](int) { return 0; };
    size_t finished = 0;
    while (finished < order.size() && rowIs(order[finished], imageRow(order[finished]))) {
        ++finished;
    }
    EXPECT_GT(finished, 10u);
    EXPECT_LT(finished, order.size());
    for (size_t i = finished; i < order.size(); ++i) {
        EXPECT_TRUE(rowIs(order[i], zeroRow)) << "row " << order[i] << " was not finished";
    }
}

INSTANTIATE_TEST_SUITE_P(Readgif, CutImageData, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Interlaced" : "InOrder"; });

// A picture brought down shows the screen rows whose source rows were all decoded.
TEST(ReadgifScaled, ShowsTheScreenRowsFinishedBeforeTheDataRanOut) {
    TempDir dir;
    GifPicture gif{640, 480, 0, greyRamp(256), 0, 0, 640, 480, false, {}, noise};
    std::vector<uint8_t> file = makeGif(gif);
    Decoded whole = runReadgifOn(dir, file);
    file.resize(file.size() / 2);
    Decoded cut = runReadgifOn(dir, file);
    EXPECT_EQ(whole.status, 0);
    EXPECT_EQ(cut.status, 1);
    expectMessage(cut, "Image data ends too soon");
    int y = 0;
    auto rowEquals = [](const Decoded& a, const Decoded& b, int row) {
        return std::equal(a.screen.begin() + row * screenWidth,
                          a.screen.begin() + (row + 1) * screenWidth,
                          b.screen.begin() + row * screenWidth);
    };
    while (y < screenHeight && rowEquals(cut, whole, y)) {
        ++y;
    }
    EXPECT_GT(y, 50);
    EXPECT_LT(y, 150);
    EXPECT_EQ(std::count(cut.screen.begin() + y * screenWidth, cut.screen.end(), 0),
              (screenHeight - y) * screenWidth);
}

TEST(ReadgifDamaged, MissingTrailerStillDrawsTheWholeImage) {
    TempDir dir;
    GifPicture gif{30, 20, 0, greyRamp(256), 0, 0, 30, 20, false, {}, pattern};
    std::vector<uint8_t> file = makeGif(gif);
    ASSERT_EQ(file.back(), ';');
    file.pop_back();
    Decoded decoded = runReadgifOn(dir, file);
    EXPECT_EQ(decoded.status, 1);
    expectMessage(decoded, "File ends before its trailer");
    EXPECT_EQ(decoded.at(29, 19), pattern(29, 19));
}

struct OutsideCase {
    const char* name;
    int left, top, width, height;
};

void PrintTo(const OutsideCase& c, std::ostream* os) {
    *os << c.name;
}

class ImageOutside : public ::testing::TestWithParam<OutsideCase> {};

// On a 10 x 10 screen: the part on the screen is drawn, the rest is not, and the file counts
// as damaged.
TEST_P(ImageOutside, DrawsThePartOnTheScreenAndSaysSo) {
    const OutsideCase& c = GetParam();
    TempDir dir;
    GifPicture gif{10, 10, 0, greyRamp(256), c.left, c.top, c.width, c.height, false, {}, pattern};
    Decoded decoded = runReadgifOn(dir, makeGif(gif));
    EXPECT_EQ(decoded.status, 1);
    expectMessage(decoded, "Image reaches outside the screen");
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            bool shown = x < 10 && y < 10 && x >= c.left && x < c.left + c.width && y >= c.top &&
                         y < c.top + c.height;
            ASSERT_EQ(decoded.at(x, y), shown ? pattern(x - c.left, y - c.top) : 0)
                << "at (" << x << ", " << y << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Readgif, ImageOutside,
                         ::testing::Values(OutsideCase{"RightAndBelow", 5, 5, 8, 8},
                                           OutsideCase{"TooWide", 0, 0, 11, 10},
                                           OutsideCase{"WhollyBelow", 0, 20, 4, 4},
                                           OutsideCase{"WhollyRight", 10, 0, 4, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadgifByHand, SaysHowToCallItAndWritesNothing) {
    TempDir dir;
    ProgramResult result = runProgramIn(dir.work, {buildPath("readgif").string()});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.errors, "Usage: readgif FILE.GIF > SCREEN\n");
    EXPECT_EQ(result.output, "");
}

TEST(ReadgifByHand, AMissingFileGivesAnEmptyScreenAndAMessage) {
    TempDir dir;
    for (fs::path name : {dir.work / "NOSUCH.GIF", dir.work}) {
        Decoded decoded = runReadgif(name);
        EXPECT_EQ(decoded.status, 1);
        expectMessage(decoded, "Cannot open the picture file");
        EXPECT_EQ(decoded.screen, std::vector<uint8_t>(screenWidth * screenHeight, 0));
    }
}

} // namespace
