#include "convert/colours.h"

#include "colour/candidates.h"
#include "colour/colour_table.h"
#include "colour/display.h"
#include "convert/output.h"
#include "loader/capture.h"
#include "platform/machine/machine.h"
#include "state/state.h"
#include "viewer/preview.h"

#include <algorithm>
#include <vector>

namespace convert {
namespace {

constexpr int pixels = readgif::screenWidth * readgif::screenHeight;
constexpr int16_t unmatched = -1;
constexpr const char* contradiction = "a colour did not match back to its candidate";

// The candidate of each pixel, and whether one table holds them all.
std::array<int16_t, pixels> candidateOfPixel;
bool lineTables = false;

int colourKey(const std::uint8_t* rgb) {
    return (rgb[0] >> 2) << 12 | (rgb[1] >> 2) << 6 | (rgb[2] >> 2);
}

// A table of these candidates' own colours, the frame's pixels given their indices, and the
// loader's capture and matching; false if a candidate did not match back to itself.
bool capture(const std::vector<int16_t>& candidates, const std::vector<int>& at,
             const std::vector<uint8_t>& indexAt) {
    auto& frame = machine().video.frame;
    for (size_t i = 0; i < at.size(); ++i)
        frame[size_t(at[i])] = indexAt[i];
    for (size_t i = 0; i < candidates.size(); ++i)
        GifPalette[i] = CandidateTable[candidates[i]].rgb;
    paletteLastIndex = int16_t(std::max<size_t>(candidates.size(), 1) - 1);
    applyGifPalette();
    capturePicture();
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (ColourMatch[i] != candidates[i])
            return false;
    }
    return true;
}

enum class Captured { done, tooManyCandidates, contradiction };

// Pixels `at` into the capture, with a table of their candidates.
Captured captureWithTable(const std::vector<int>& at) {
    std::vector<int16_t> candidates;
    std::vector<uint8_t> indexAt(at.size());
    std::array<int16_t, candidateSlots> indexOf;
    indexOf.fill(unmatched);
    for (size_t i = 0; i < at.size(); ++i) {
        int16_t c = candidateOfPixel[size_t(at[i])];
        if (indexOf[size_t(c)] == unmatched) {
            indexOf[size_t(c)] = int16_t(candidates.size());
            candidates.push_back(c);
        }
        indexAt[i] = uint8_t(indexOf[size_t(c)]);
    }
    if (candidates.size() > 256)
        return Captured::tooManyCandidates;
    return capture(candidates, at, indexAt) ? Captured::done : Captured::contradiction;
}

// The pixels that the cells of line `row` show.
std::vector<int> pixelsOfLine(int16_t row) {
    std::vector<int> at;
    computeViewBounds();
    for (int16_t col = 0; col < 79; ++col) {
        PicturePoint p = cellPoint(col, row);
        at.push_back(p.y * readgif::screenWidth + p.x);
    }
    return at;
}

// The encoder hands over the opening sequence and then each line once its cells are read: so
// when a text arrives, the line after it is the next to be read, and gets its table now.
int16_t nextLine = 0;
FileReport loadNextLine(std::string_view, bool) {
    if (nextLine <= 49 && captureWithTable(pixelsOfLine(nextLine)) != Captured::done)
        return {FileOutcome::Failed, contradiction};
    nextLine = int16_t(nextLine + ViewState.rowStep);
    return {};
}

} // namespace

bool loadColourScreen(const readgif::RgbScreen& screen, std::string& reason) {
    buildCandidates();
    const EveryColourMatch& candidateOfKey = everyColourMatch();
    std::vector<int> everyPixel(pixels);
    for (int p = 0; p < pixels; ++p) {
        candidateOfPixel[size_t(p)] = candidateOfKey[size_t(colourKey(&screen[size_t(3 * p)]))];
        everyPixel[size_t(p)] = p;
    }
    setVideoMode(VideoMode::Colour320x200);
    Captured whole = captureWithTable(everyPixel);
    lineTables = whole == Captured::tooManyCandidates;
    if (whole == Captured::contradiction) {
        reason = contradiction;
        return false;
    }
    return true;
}

bool encodeColourView(std::string& bytes, std::string& reason) {
    nextLine = 0;
    FileReport report = encodeView(bytes, lineTables ? loadNextLine : nullptr);
    reason = report.cause;
    return report.outcome == FileOutcome::Done;
}

} // namespace convert
