#include "readgif/draw.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <type_traits>
#include <utility>

namespace readgif {
namespace {

using Channels = Drawing::Channels;

int64_t divideRounded(int64_t dividend, int64_t divisor) {
    if (divisor <= 0) {
        return 0;
    }
    int64_t quotient = dividend / divisor;
    int64_t twiceRest = 2 * (dividend % divisor);
    if (twiceRest > divisor || (twiceRest == divisor && quotient % 2 == 1)) {
        ++quotient;
    }
    return quotient;
}

int overlap(int from, int to, int shownFrom, int shownTo) {
    return std::max(0, std::min(to, shownTo) - std::max(from, shownFrom));
}

} // namespace

void Drawing::planBands() {
    int64_t width = picture.screenWidth;
    int64_t height = picture.screenHeight;
    firstBandColumn = targetWidth;
    lastBandColumn = -1;
    for (int tx = 0; tx < targetWidth; ++tx) {
        columnFrom[tx] = static_cast<int>(tx * width / targetWidth);
        columnTo[tx] =
            std::max(columnFrom[tx] + 1, static_cast<int>((tx + 1) * width / targetWidth));
        columnWidth[tx] = columnTo[tx] - columnFrom[tx];
        coveredColumns[tx] =
            overlap(columnFrom[tx], columnTo[tx], picture.left, picture.left + shownColumns);
        runStart[tx] = std::max(columnFrom[tx], picture.left) - picture.left;
        if (coveredColumns[tx] > 0) {
            firstBandColumn = std::min(firstBandColumn, tx);
            lastBandColumn = tx;
        }
    }
    everyColumnCovered = std::equal(coveredColumns.begin(), coveredColumns.begin() + targetWidth,
                                    columnWidth.begin());
    bandsAdjoin = true;
    for (int tx = firstBandColumn; tx <= lastBandColumn; ++tx) {
        bandsAdjoin =
            bandsAdjoin && coveredColumns[tx] > 0 &&
            (tx == firstBandColumn || runStart[tx] == runStart[tx - 1] + coveredColumns[tx - 1]);
    }
    shortRun = 0;
    if (bandsAdjoin && firstBandColumn <= lastBandColumn) {
        auto [fewest, most] = std::minmax_element(coveredColumns.begin() + firstBandColumn,
                                                  coveredColumns.begin() + lastBandColumn + 1);
        shortRun = *most - *fewest <= 1 && *fewest <= 8 ? *fewest : 0;
    }
    widerCount = 0;
    for (int tx = firstBandColumn; shortRun > 0 && tx <= lastBandColumn; ++tx) {
        if (coveredColumns[tx] > shortRun) {
            widerBands[widerCount++] = tx;
        }
    }
    for (int ty = 0; ty < targetHeight; ++ty) {
        rowFrom[ty] = static_cast<int>(ty * height / targetHeight);
        rowTo[ty] = std::max(rowFrom[ty] + 1, static_cast<int>((ty + 1) * height / targetHeight));
        rowsNeeded[ty] = overlap(rowFrom[ty], rowTo[ty], picture.top, picture.top + shownRows);
        rowsDrawn[ty] = 0;
    }
}

// Rows in order leave open only the bands that hold the current row; those are neighbours,
// so slots by band number modulo their largest count never collide. Bands start and end in
// order, so the bands holding a band's first row run from the first one that ends below that
// row to the last one that starts at or above it.
int Drawing::countSumSlots() const {
    if (picture.interlaced) {
        return targetHeight;
    }
    int most = 1;
    int first = 0;
    int last = 0;
    for (int ty = 0; ty < targetHeight; ++ty) {
        int row = rowFrom[ty];
        while (rowTo[first] <= row) {
            ++first;
        }
        while (last + 1 < targetHeight && rowFrom[last + 1] <= row) {
            ++last;
        }
        most = std::max(most, last - first + 1);
    }
    return most;
}

namespace {

// The mean level of an area, halves to even, by one division: twice the sum plus the area,
// over twice the area, rounds halves up, and a half shows as no rest, which takes an odd
// quotient down by one. A band's sum fits 32 bits (see above), and so does twice it plus the
// area. No branch, since which way it goes follows the picture.
int averaged(uint32_t sum, uint32_t area) {
    uint32_t twiceSumAndArea = 2 * sum + area;
    uint32_t quotient = twiceSumAndArea / (2 * area);
    uint32_t rest = twiceSumAndArea % (2 * area);
    return static_cast<int>(quotient - (static_cast<uint32_t>(rest == 0) & quotient));
}

// Where a band's areas are of at most four sizes (rows of a band, columns of a band: each one
// of two counts) and none is large, a mean is taken by multiplying in place of the division:
// with multiplier = ceil(2^32 / (2 * area)), twiceSumAndArea * multiplier holds the quotient
// in its high 32 bits, and its low 32 bits are below the multiplier exactly when there is no
// rest (the mean is half-way). Both hold while twiceSumAndArea * 2 * area stays below 2^32 and
// the quotient times the multiplier's excess over 2^32 / (2 * area) stays below the
// multiplier, which every area up to 2,048 meets.
constexpr int largestReciprocalArea = 2048;
using Reciprocal = Drawing::Reciprocal;

Reciprocal reciprocalOf(uint32_t area) {
    uint64_t divisor = 2 * area;
    return Reciprocal{static_cast<uint32_t>(((uint64_t{1} << 32) + divisor - 1) / divisor), area};
}

[[gnu::always_inline]] inline int averagedBy(uint32_t sum, Reciprocal reciprocal) {
    uint64_t product = static_cast<uint64_t>(2 * sum + reciprocal.area) * reciprocal.multiplier;
    auto quotient = static_cast<uint32_t>(product >> 32);
    uint32_t halfWay = static_cast<uint32_t>(product) < reciprocal.multiplier;
    return static_cast<int>(quotient - (halfWay & quotient));
}

Channels unpackedSum(uint64_t packed) {
    return Channels{static_cast<uint32_t>(packed & channelMask),
                    static_cast<uint32_t>(packed >> channelBits & channelMask),
                    static_cast<uint32_t>(packed >> 2 * channelBits)};
}

uint64_t packedSum(const uint64_t* table, const GifPixelType* pixels, int count) {
    uint64_t sum = 0;
    for (int i = 0; i < count; ++i) {
        sum += table[pixels[i]];
    }
    return sum;
}

uint64_t packedRgbSum(const uint8_t* rgb, int count) {
    uint64_t sum = 0;
    for (int i = 0; i < count; ++i, rgb += 3) {
        sum += static_cast<uint64_t>(rgb[0]) | static_cast<uint64_t>(rgb[1]) << channelBits |
               static_cast<uint64_t>(rgb[2]) << 2 * channelBits;
    }
    return sum;
}

template <size_t... column>
[[gnu::always_inline]] inline uint64_t columnsSum(const uint64_t* table, const GifPixelType* pixel,
                                                  std::index_sequence<column...>) {
    return (table[pixel[column]] + ... + 0);
}

// The sum of `columns` pixels in straight code: one load from the 2 KB table of packed colours
// a pixel, which stays in the first-level cache beside giflib's own tables.
template <int columns>
[[gnu::always_inline]] inline uint64_t shortSum(const uint64_t* table, const GifPixelType* pixel) {
    return columnsSum(table, pixel, std::make_index_sequence<columns>{});
}

// The sum of count pixels' packed colours: eight a step, then the rest.
uint64_t runSum(const uint64_t* table, const GifPixelType* pixel, int count) {
    uint64_t sum = 0;
    const GifPixelType* end = pixel + count;
    for (; end - pixel >= 8; pixel += 8) {
        sum += shortSum<8>(table, pixel);
    }
    return sum + packedSum(table, pixel, static_cast<int>(end - pixel));
}

} // namespace

// Takes the reciprocals when the bands allow: their widths and heights each of two counts at
// most, and no area above largestReciprocalArea.
void Drawing::planMeans() {
    auto [fewestColumns, mostColumns] =
        std::minmax_element(columnWidth.begin(), columnWidth.begin() + targetWidth);
    fewestBandRows = rowTo[0] - rowFrom[0];
    int mostRows = 0;
    for (int ty = 0; ty < targetHeight; ++ty) {
        fewestBandRows = std::min(fewestBandRows, rowTo[ty] - rowFrom[ty]);
        mostRows = std::max(mostRows, rowTo[ty] - rowFrom[ty]);
    }
    meansByReciprocal = *mostColumns - *fewestColumns <= 1 && mostRows - fewestBandRows <= 1 &&
                        *mostColumns * mostRows <= largestReciprocalArea;
    for (int rows = 0; meansByReciprocal && rows < 2; ++rows) {
        for (int tx = 0; tx < targetWidth; ++tx) {
            columnReciprocals[rows][tx] =
                reciprocalOf(static_cast<uint32_t>((fewestBandRows + rows) * columnWidth[tx]));
        }
    }
}

void Drawing::unpackSums(int slot) {
    uint64_t* packed = &packedSums[slot * targetWidth];
    Channels* sums = &bandSums[slot * targetWidth];
    for (int tx = firstBandColumn; tx <= lastBandColumn; ++tx) {
        Channels sum = unpackedSum(packed[tx]);
        packed[tx] = 0;
        sums[tx].red += sum.red;
        sums[tx].green += sum.green;
        sums[tx].blue += sum.blue;
    }
    packedRows[slot] = 0;
    unpacked[slot] = true;
}

// Shows row band ty from its sums: the packed ones alone (nearly always, since a band seldom
// holds more rows than a packed sum does), or with the unpacked ones added. Both are left
// zero for the slot's next band.
template <bool withUnpacked, bool toRgb, bool byReciprocal> void Drawing::showSums(int ty) {
    int slot = ty % sumSlots;
    uint64_t* packed = &packedSums[slot * targetWidth];
    Channels* sums = &bandSums[slot * targetWidth];
    auto bandRows = static_cast<uint32_t>(rowTo[ty] - rowFrom[ty]);
    auto coveredRows = static_cast<uint32_t>(rowsNeeded[ty]);
    bool bandCovered = everyColumnCovered && coveredRows == bandRows; // no pixel undrawn
    const ColourTable& table = lookup.table;
    uint8_t* shown = toRgb ? &(*rgbScreen)[3 * ty * screenWidth] : &(*screen)[ty * screenWidth];
    const Reciprocal* bandReciprocals =
        columnReciprocals[meansByReciprocal ? rowTo[ty] - rowFrom[ty] - fewestBandRows : 0].data();
    for (int tx = 0; tx < targetWidth; ++tx) {
        Channels sum = unpackedSum(packed[tx]);
        packed[tx] = 0;
        if constexpr (withUnpacked) {
            sum.red += sums[tx].red;
            sum.green += sums[tx].green;
            sum.blue += sums[tx].blue;
            sums[tx] = Channels{0, 0, 0};
        }
        uint32_t area = bandRows * static_cast<uint32_t>(columnWidth[tx]);
        uint32_t undrawn =
            bandCovered ? 0 : area - static_cast<uint32_t>(coveredColumns[tx]) * coveredRows;
        // Zero wherever the image covers the logical screen, so the branch is foreseen.
        if (undrawn != 0) {
            sum.red += undrawn * static_cast<uint32_t>(table.red[0]);
            sum.green += undrawn * static_cast<uint32_t>(table.green[0]);
            sum.blue += undrawn * static_cast<uint32_t>(table.blue[0]);
        }
        int red;
        int green;
        int blue;
        if constexpr (byReciprocal) {
            Reciprocal reciprocal = bandReciprocals[tx];
            red = averagedBy(sum.red, reciprocal);
            green = averagedBy(sum.green, reciprocal);
            blue = averagedBy(sum.blue, reciprocal);
        } else {
            red = averaged(sum.red, area);
            green = averaged(sum.green, area);
            blue = averaged(sum.blue, area);
        }
        if constexpr (toRgb) {
            shown[3 * tx] = static_cast<uint8_t>(red);
            shown[3 * tx + 1] = static_cast<uint8_t>(green);
            shown[3 * tx + 2] = static_cast<uint8_t>(blue);
        } else {
            shown[tx] = static_cast<uint8_t>(lookup.nearest(red, green, blue));
        }
    }
}

template <bool withUnpacked, bool toRgb> void Drawing::showSumsBy(int ty) {
    meansByReciprocal ? showSums<withUnpacked, toRgb, true>(ty)
                      : showSums<withUnpacked, toRgb, false>(ty);
}

void Drawing::showBand(int ty) {
    int slot = ty % sumSlots;
    bool withUnpacked = unpacked[slot];
    if (withUnpacked) {
        unpackSums(slot);
        unpacked[slot] = false;
    }
    if (rgbScreen != nullptr) {
        withUnpacked ? showSumsBy<true, true>(ty) : showSumsBy<false, true>(ty);
    } else {
        withUnpacked ? showSumsBy<true, false>(ty) : showSumsBy<false, false>(ty);
    }
}

// Narrow bands all of `columns` columns: each starts where the one before ends.
template <int columns> void Drawing::addEvenRuns(const GifPixelType* pixels, uint64_t* packed) {
    const uint64_t* table = lookup.table.packed.data();
    int tx = firstBandColumn;
    const GifPixelType* pixel = pixels + runStart[tx];
    for (; tx + 3 <= lastBandColumn; tx += 4, pixel += 4 * columns) {
        packed[tx] += shortSum<columns>(table, pixel);
        packed[tx + 1] += shortSum<columns>(table, pixel + columns);
        packed[tx + 2] += shortSum<columns>(table, pixel + 2 * columns);
        packed[tx + 3] += shortSum<columns>(table, pixel + 3 * columns);
    }
    for (; tx <= lastBandColumn; ++tx, pixel += columns) {
        packed[tx] += shortSum<columns>(table, pixel);
    }
}

// Narrow bands of `columns` columns, or one more for the bands in widerBands: the first
// `columns` pixels of each in straight code, four bands a step, then the wider ones' last
// pixels, which keeps the width out of the loop.
template <int columns> void Drawing::addShortRuns(const GifPixelType* pixels, uint64_t* packed) {
    const uint64_t* table = lookup.table.packed.data();
    int tx = firstBandColumn;
    if (widerCount == 0) {
        addEvenRuns<columns>(pixels, packed);
        return;
    }
    for (; tx + 3 <= lastBandColumn; tx += 4) {
        packed[tx] += shortSum<columns>(table, pixels + runStart[tx]);
        packed[tx + 1] += shortSum<columns>(table, pixels + runStart[tx + 1]);
        packed[tx + 2] += shortSum<columns>(table, pixels + runStart[tx + 2]);
        packed[tx + 3] += shortSum<columns>(table, pixels + runStart[tx + 3]);
    }
    for (; tx <= lastBandColumn; ++tx) {
        packed[tx] += shortSum<columns>(table, pixels + runStart[tx]);
    }
    for (int i = 0; i < widerCount; ++i) {
        int band = widerBands[i];
        packed[band] += table[pixels[runStart[band] + columns]];
    }
}

template <int... columns>
bool Drawing::addShortRunsOf(std::integer_sequence<int, columns...>, const GifPixelType* pixel,
                             uint64_t* packed) {
    return ((shortRun == columns + 1 && (addShortRuns<columns + 1>(pixel, packed), true)) || ...);
}

// The column bands usually follow one another without a gap, as here: the row's pixels are
// then summed in one pass, each band's sum taken as it ends.
void Drawing::addRuns(const GifPixelType* pixels, uint64_t* packed) {
    const uint64_t* table = lookup.table.packed.data();
    if (!bandsAdjoin) {
        for (int tx = firstBandColumn; tx <= lastBandColumn; ++tx) {
            packed[tx] += packedSum(table, pixels + runStart[tx], coveredColumns[tx]);
        }
        return;
    }
    if (shortRun > 0 && addShortRunsOf(std::make_integer_sequence<int, 8>{}, pixels, packed)) {
        return;
    }
    const GifPixelType* pixel = pixels + runStart[firstBandColumn];
    for (int tx = firstBandColumn; tx <= lastBandColumn; ++tx) {
        packed[tx] += runSum(table, pixel, coveredColumns[tx]);
        pixel += coveredColumns[tx];
    }
}

// Row screenRow of the logical screen into the sums of the bands that hold it; addRow(packed)
// adds the row's sum over each band's columns to packed[band].
template <typename AddRow> void Drawing::addScaledRow(int screenRow, AddRow addRow) {
    int ty = static_cast<int>(
        std::upper_bound(rowTo.begin(), rowTo.begin() + targetHeight, screenRow) - rowTo.begin());
    for (; ty < targetHeight && rowFrom[ty] <= screenRow; ++ty) {
        int slot = ty % sumSlots;
        addRow(&packedSums[slot * targetWidth]);
        if (++packedRows[slot] == rowsPerUnpack) {
            unpackSums(slot);
        }
        if (++rowsDrawn[ty] == rowsNeeded[ty]) {
            showBand(ty);
        }
    }
}

// Without a colour table there is nothing to average: each screen pixel takes the index at
// the top left of its area.
void Drawing::sampleScaledRow(int screenRow, const GifPixelType* pixels) {
    int ty = static_cast<int>(
        std::lower_bound(rowFrom.begin(), rowFrom.begin() + targetHeight, screenRow) -
        rowFrom.begin());
    for (; ty < targetHeight && rowFrom[ty] == screenRow; ++ty) {
        for (int tx = firstBandColumn; tx <= lastBandColumn; ++tx) {
            int x = columnFrom[tx] - picture.left;
            if (x >= 0 && x < shownColumns) {
                (*screen)[ty * screenWidth + tx] = pixels[x];
            }
        }
    }
}

void fitScreen(int64_t width, int64_t height, int aspectByte, int& fittedWidth, int& fittedHeight) {
    int64_t aspectNum = aspectByte != 0 ? aspectByte + 15 : 1;
    int64_t aspectDen = aspectByte != 0 ? 64 : 1;
    if (width * aspectNum * 240 >= height * 320 * aspectDen) {
        fittedWidth = screenWidth;
        fittedHeight =
            static_cast<int>(divideRounded(1600 * height * aspectDen, 6 * width * aspectNum));
    } else {
        fittedHeight = screenHeight;
        fittedWidth = static_cast<int>(divideRounded(240 * width * aspectNum, height * aspectDen));
    }
    // Never needed by the proportions above; it keeps each column band within what a packed
    // sum holds.
    int fewestColumns = static_cast<int>((width + packedRunLimit - 1) / packedRunLimit);
    fittedWidth = std::clamp(fittedWidth, std::max(1, fewestColumns), screenWidth);
    fittedHeight = std::clamp(fittedHeight, 1, screenHeight);
}

void FreeDrawing::operator()(Drawing* drawing) const {
    std::free(drawing);
}

// Zeroed memory from calloc holds a drawing in its state before the first picture, which needs
// no constructor.
static_assert(std::is_trivially_default_constructible_v<Drawing> &&
              std::is_trivially_destructible_v<Drawing>);

DrawingPointer Drawing::make() {
    return DrawingPointer(static_cast<Drawing*>(std::calloc(1, sizeof(Drawing))));
}

void Drawing::startRgb(const Picture& drawn, RgbScreen& onto) {
    Picture rgb = drawn;
    rgb.colours = nullptr; // averaging needs no table, and uncovered pixels count as black
    rgb.colourCount = 0;
    place(rgb);
    screen = nullptr;
    rgbScreen = &onto;
    rgbScreen->fill(0);
    if (scaled)
        lookup.load(nullptr, 0);
}

void Drawing::drawRgbRow(int imageRow, const uint8_t* rgb) {
    int screenRow = picture.top + imageRow;
    if (!scaled) {
        if (shownColumns > 0) {
            std::copy_n(rgb, 3 * shownColumns,
                        rgbScreen->begin() + 3 * (screenRow * screenWidth + picture.left));
        }
    } else {
        addScaledRow(screenRow, [this, rgb](uint64_t* packed) {
            for (int tx = firstBandColumn; tx <= lastBandColumn; ++tx) {
                packed[tx] += packedRgbSum(rgb + 3 * runStart[tx], coveredColumns[tx]);
            }
        });
    }
}

void Drawing::start(const Picture& drawn, Screen& onto) {
    place(drawn);
    screen = &onto;
    rgbScreen = nullptr;
    screen->fill(0);
}

// The largest area that keeps the picture's proportions as a 4:3 monitor shows the 320 x 200
// screen: each screen pixel looks 1.2 times as tall as wide, each picture pixel aspect times
// as wide as tall (aspect = (byte + 15) / 64, or 1).
void Drawing::place(const Picture& drawn) {
    picture = drawn;
    shownRows = std::clamp(picture.screenHeight - picture.top, 0, picture.height);
    shownColumns = std::clamp(picture.screenWidth - picture.left, 0, picture.width);
    scaled = picture.screenWidth > screenWidth || picture.screenHeight > screenHeight;
    if (!scaled) {
        return;
    }
    lookup.load(picture.colours, picture.colourCount);
    fitScreen(picture.screenWidth, picture.screenHeight, picture.aspectByte, targetWidth,
              targetHeight);
    planBands();
    planMeans();
    sumSlots = countSumSlots();
    int widestRun = *std::max_element(coveredColumns.begin(), coveredColumns.begin() + targetWidth);
    rowsPerUnpack = packedRunLimit / std::max(1, widestRun);
    std::fill_n(packedSums.begin(), sumSlots * targetWidth, 0);
    std::fill_n(bandSums.begin(), sumSlots * targetWidth, Channels{0, 0, 0});
    std::fill_n(packedRows.begin(), sumSlots, 0);
    std::fill_n(unpacked.begin(), sumSlots, false);
}

void Drawing::drawRow(int imageRow, const GifPixelType* pixels) {
    int screenRow = picture.top + imageRow;
    if (!scaled) {
        if (shownColumns > 0) {
            std::copy_n(pixels, shownColumns,
                        screen->begin() + screenRow * screenWidth + picture.left);
        }
    } else if (lookup.table.count > 0) {
        addScaledRow(screenRow, [this, pixels](uint64_t* packed) { addRuns(pixels, packed); });
    } else {
        sampleScaledRow(screenRow, pixels);
    }
}

} // namespace readgif
