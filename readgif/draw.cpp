#include "readgif/draw.h"

#include <algorithm>
#include <cstdint>

namespace readgif {
namespace {

struct Channels {
    std::uint32_t red;
    std::uint32_t green;
    std::uint32_t blue;
};

// A target pixel averages at most about 360,000 source pixels (the largest band the fitting
// below can make, 328 rows of 1,094 columns), so 32 bits hold any channel's sum.
constexpr int channelBits = 21;
constexpr std::uint64_t channelMask = (std::uint64_t{1} << channelBits) - 1;
// Pixels whose packed colours can be added before a 21-bit field could overflow.
constexpr int packedRunLimit = static_cast<int>(channelMask / 255);

Screen* screen;
Picture picture;
bool scaled;
int shownRows;    // image rows above the bottom of the logical screen
int shownColumns; // image columns left of its right edge

// Table colours; entries past the table are black.
std::array<int, 256> tableRed;
std::array<int, 256> tableGreen;
std::array<int, 256> tableBlue;
std::array<std::uint64_t, 256> packedColour; // red, green, blue in 21-bit fields

// The last colour looked up and the entry found; neighbours in flat areas share it.
struct Lookup {
    int red;
    int green;
    int blue;
    int entry;
};
Lookup lastLookup;

// A picture brought down fills targetWidth x targetHeight pixels at the top left; screen
// pixel (tx, ty) averages logical-screen columns columnFrom[tx]..columnTo[tx] - 1 of rows
// rowFrom[ty]..rowTo[ty] - 1, a pixel the image does not cover counting as index 0.
int targetWidth;
int targetHeight;
std::array<int, screenWidth> columnFrom;
std::array<int, screenWidth> columnTo;
std::array<int, screenHeight> rowFrom;
std::array<int, screenHeight> rowTo;
std::array<int, screenWidth> coveredColumns; // image columns within each column band
std::array<int, screenHeight> rowsNeeded;    // image rows within each row band
std::array<int, screenHeight> rowsDrawn;
int firstBandColumn; // the column bands that hold image columns
int lastBandColumn;

// The sums of row band ty are kept in slot ty % sumSlots: a slot for every band when rows come
// interlaced, otherwise only as many as one row can belong to at once.
std::array<Channels, screenWidth * screenHeight> bandSums;
std::array<Channels, screenWidth> rowSums;
int sumSlots;

std::int64_t divideRounded(std::int64_t dividend, std::int64_t divisor) {
    if (divisor <= 0) {
        return 0;
    }
    std::int64_t quotient = dividend / divisor;
    std::int64_t twiceRest = 2 * (dividend % divisor);
    if (twiceRest > divisor || (twiceRest == divisor && quotient % 2 == 1)) {
        ++quotient;
    }
    return quotient;
}

int overlap(int from, int to, int shownFrom, int shownTo) {
    return std::max(0, std::min(to, shownTo) - std::max(from, shownFrom));
}

void loadTable() {
    for (int i = 0; i < 256; ++i) {
        bool inTable = picture.colours != nullptr && i < picture.colourCount;
        tableRed[i] = inTable ? picture.colours[i].Red : 0;
        tableGreen[i] = inTable ? picture.colours[i].Green : 0;
        tableBlue[i] = inTable ? picture.colours[i].Blue : 0;
        packedColour[i] = static_cast<std::uint64_t>(tableRed[i]) |
                          static_cast<std::uint64_t>(tableGreen[i]) << channelBits |
                          static_cast<std::uint64_t>(tableBlue[i]) << 2 * channelBits;
    }
    lastLookup = Lookup{-1, -1, -1, 0};
}

// The largest area that keeps the picture's proportions as a 4:3 monitor shows the 320 x 200
// screen: each screen pixel looks 1.2 times as tall as wide, each picture pixel aspect times
// as wide as tall (aspect = (byte + 15) / 64, or 1).
void fitTarget() {
    std::int64_t width = picture.screenWidth;
    std::int64_t height = picture.screenHeight;
    std::int64_t aspectNum = picture.aspectByte != 0 ? picture.aspectByte + 15 : 1;
    std::int64_t aspectDen = picture.aspectByte != 0 ? 64 : 1;
    if (width * aspectNum * 240 >= height * 320 * aspectDen) {
        targetWidth = screenWidth;
        targetHeight =
            static_cast<int>(divideRounded(1600 * height * aspectDen, 6 * width * aspectNum));
    } else {
        targetHeight = screenHeight;
        targetWidth = static_cast<int>(divideRounded(240 * width * aspectNum, height * aspectDen));
    }
    targetWidth = std::clamp(targetWidth, 1, screenWidth);
    targetHeight = std::clamp(targetHeight, 1, screenHeight);
}

void planBands() {
    std::int64_t width = picture.screenWidth;
    std::int64_t height = picture.screenHeight;
    firstBandColumn = targetWidth;
    lastBandColumn = -1;
    for (int tx = 0; tx < targetWidth; ++tx) {
        columnFrom[tx] = static_cast<int>(tx * width / targetWidth);
        columnTo[tx] =
            std::max(columnFrom[tx] + 1, static_cast<int>((tx + 1) * width / targetWidth));
        coveredColumns[tx] =
            overlap(columnFrom[tx], columnTo[tx], picture.left, picture.left + shownColumns);
        if (coveredColumns[tx] > 0) {
            firstBandColumn = std::min(firstBandColumn, tx);
            lastBandColumn = tx;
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
// so slots by band number modulo their largest count never collide.
int countSumSlots() {
    if (picture.interlaced) {
        return targetHeight;
    }
    int most = 1;
    for (int ty = 0; ty < targetHeight; ++ty) {
        int holding = 0;
        for (int other = 0; other < targetHeight; ++other) {
            holding += rowFrom[other] <= rowFrom[ty] && rowFrom[ty] < rowTo[other] ? 1 : 0;
        }
        most = std::max(most, holding);
    }
    return most;
}

// The first table entry closest to the colour in RGB.
int nearestEntry(int red, int green, int blue) {
    if (red == lastLookup.red && green == lastLookup.green && blue == lastLookup.blue) {
        return lastLookup.entry;
    }
    int best = 0;
    int bestDistance = 1 << 30;
    for (int i = 0; i < picture.colourCount; ++i) {
        int dr = red - tableRed[i];
        int dg = green - tableGreen[i];
        int db = blue - tableBlue[i];
        int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    lastLookup = Lookup{red, green, blue, best};
    return best;
}

int averaged(std::uint64_t drawnSum, std::uint64_t undrawn, int indexZeroLevel,
             std::uint64_t area) {
    std::uint64_t sum = drawnSum + undrawn * static_cast<std::uint64_t>(indexZeroLevel);
    return static_cast<int>(
        divideRounded(static_cast<std::int64_t>(sum), static_cast<std::int64_t>(area)));
}

void showBand(int ty) {
    Channels* slot = &bandSums[(ty % sumSlots) * targetWidth];
    std::uint64_t bandRows = rowTo[ty] - rowFrom[ty];
    for (int tx = 0; tx < targetWidth; ++tx) {
        std::uint64_t area = bandRows * static_cast<std::uint64_t>(columnTo[tx] - columnFrom[tx]);
        std::uint64_t undrawn =
            area - static_cast<std::uint64_t>(coveredColumns[tx]) * rowsNeeded[ty];
        int entry = nearestEntry(averaged(slot[tx].red, undrawn, tableRed[0], area),
                                 averaged(slot[tx].green, undrawn, tableGreen[0], area),
                                 averaged(slot[tx].blue, undrawn, tableBlue[0], area));
        (*screen)[ty * screenWidth + tx] = static_cast<std::uint8_t>(entry);
        slot[tx] = Channels{0, 0, 0};
    }
}

Channels sumRun(const GifPixelType* pixels, int count) {
    Channels sum{0, 0, 0};
    while (count > 0) {
        int run = std::min(count, packedRunLimit);
        std::uint64_t packed = 0;
        for (int i = 0; i < run; ++i) {
            packed += packedColour[pixels[i]];
        }
        sum.red += static_cast<std::uint32_t>(packed & channelMask);
        sum.green += static_cast<std::uint32_t>(packed >> channelBits & channelMask);
        sum.blue += static_cast<std::uint32_t>(packed >> 2 * channelBits);
        pixels += run;
        count -= run;
    }
    return sum;
}

void addScaledRow(int screenRow, const GifPixelType* pixels) {
    int shownTo = picture.left + shownColumns;
    for (int tx = firstBandColumn; tx <= lastBandColumn; ++tx) {
        int from = std::max(columnFrom[tx], picture.left);
        int to = std::min(columnTo[tx], shownTo);
        rowSums[tx] = sumRun(pixels + (from - picture.left), to - from);
    }
    int ty = static_cast<int>(
        std::upper_bound(rowTo.begin(), rowTo.begin() + targetHeight, screenRow) - rowTo.begin());
    for (; ty < targetHeight && rowFrom[ty] <= screenRow; ++ty) {
        Channels* slot = &bandSums[(ty % sumSlots) * targetWidth];
        for (int tx = firstBandColumn; tx <= lastBandColumn; ++tx) {
            slot[tx].red += rowSums[tx].red;
            slot[tx].green += rowSums[tx].green;
            slot[tx].blue += rowSums[tx].blue;
        }
        if (++rowsDrawn[ty] == rowsNeeded[ty]) {
            showBand(ty);
        }
    }
}

// Without a colour table there is nothing to average: each screen pixel takes the index at
// the top left of its area.
void sampleScaledRow(int screenRow, const GifPixelType* pixels) {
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

} // namespace

void startDrawing(const Picture& drawn, Screen& onto) {
    screen = &onto;
    picture = drawn;
    screen->fill(0);
    shownRows = std::clamp(picture.screenHeight - picture.top, 0, picture.height);
    shownColumns = std::clamp(picture.screenWidth - picture.left, 0, picture.width);
    scaled = picture.screenWidth > screenWidth || picture.screenHeight > screenHeight;
    if (!scaled) {
        return;
    }
    loadTable();
    fitTarget();
    planBands();
    sumSlots = countSumSlots();
    std::fill_n(bandSums.begin(), sumSlots * targetWidth, Channels{0, 0, 0});
}

int visibleRows() {
    return shownRows;
}

int visibleColumns() {
    return shownColumns;
}

void drawRow(int imageRow, const GifPixelType* pixels) {
    int screenRow = picture.top + imageRow;
    if (!scaled) {
        if (shownColumns > 0) {
            std::copy_n(pixels, shownColumns,
                        screen->begin() + screenRow * screenWidth + picture.left);
        }
    } else if (picture.colourCount > 0 && picture.colours != nullptr) {
        addScaledRow(screenRow, pixels);
    } else {
        sampleScaledRow(screenRow, pixels);
    }
}

} // namespace readgif
