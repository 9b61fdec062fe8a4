#include "convert/colours.h"

#include "colour/colour_table.h"
#include "state/view.h"

#include <algorithm>
#include <vector>

namespace convert {
namespace {

constexpr int pixels = readgif::screenWidth * readgif::screenHeight;
constexpr int16_t unmatched = -1;
constexpr const char* contradiction = "a colour did not match back to its candidate";

int colourKey(const std::uint8_t* rgb) {
    return (rgb[0] >> 2) << 12 | (rgb[1] >> 2) << 6 | (rgb[2] >> 2);
}

// A table of the candidates of some pixels, in the order they first appear, and each pixel's
// index into it.
struct CandidateList {
    std::vector<int16_t> candidates;
    std::vector<uint8_t> indexAt;

    // False when more than 256 candidates are needed.
    template <typename PixelAt> bool make(const Conversion& c, int count, PixelAt pixelAt) {
        std::array<int16_t, candidateSlots> indexOf;
        indexOf.fill(unmatched);
        indexAt.resize(size_t(count));
        for (int i = 0; i < count; ++i) {
            int16_t candidate = c.candidateOfPixel[size_t(pixelAt(i))];
            if (indexOf[size_t(candidate)] == unmatched) {
                if (candidates.size() == 256)
                    return false;
                indexOf[size_t(candidate)] = int16_t(candidates.size());
                candidates.push_back(candidate);
            }
            indexAt[size_t(i)] = uint8_t(indexOf[size_t(candidate)]);
        }
        return true;
    }

    // The candidates' own colours as a picture's colour table.
    PictureColours colours(const PictureContext& context) const {
        PictureColours table;
        for (size_t i = 0; i < candidates.size(); ++i)
            table.palette[i] = context.candidates[size_t(candidates[i])].rgb;
        table.lastIndex = int16_t(std::max<size_t>(candidates.size(), 1) - 1);
        return table;
    }

    // Whether each candidate's colour matched back to it in `matches`.
    bool matchedBack(const MatchTable& matches) const {
        for (size_t i = 0; i < candidates.size(); ++i) {
            if (matches[i] != candidates[i])
                return false;
        }
        return true;
    }
};

} // namespace

bool loadColourScreen(Conversion& conversion, const readgif::RgbScreen& screen,
                      std::string& reason) {
    const EveryColourMatch& candidateOfKey = everyColourMatch();
    for (int p = 0; p < pixels; ++p)
        conversion.candidateOfPixel[size_t(p)] =
            candidateOfKey[size_t(colourKey(&screen[size_t(3 * p)]))];
    CandidateList whole;
    conversion.lineTables = !whole.make(conversion, pixels, [](int i) { return i; });
    if (conversion.lineTables)
        return true;
    PictureIndices indices;
    std::copy(whole.indexAt.begin(), whole.indexAt.end(), indices.begin());
    captureScreen(conversion.picture, indices, whole.colours(conversion.picture));
    if (!whole.matchedBack(conversion.picture.tables[0])) {
        reason = contradiction;
        return false;
    }
    return true;
}

bool encodeColourView(Conversion& conversion, const PreviewWindow& view, std::string& bytes,
                      std::string& reason) {
    for (int16_t row = 0; conversion.lineTables && row <= 49; row += view.rowStep) {
        PreviewWindow bounded = view;
        computeBounds(bounded);
        CandidateList line;
        line.make(conversion, 79, [&bounded, row](int col) {
            PicturePoint p = cellPoint(bounded, int16_t(col), row);
            return p.y * readgif::screenWidth + p.x;
        });
        std::array<uint8_t, 79> indices;
        std::copy(line.indexAt.begin(), line.indexAt.end(), indices.begin());
        captureLine(conversion.picture, view, row, indices, line.colours(conversion.picture));
        if (!line.matchedBack(conversion.picture.tables[size_t(row)])) {
            reason = contradiction;
            return false;
        }
    }
    FileReport report = encodePictureBytes(conversion.picture, view, bytes);
    reason = report.cause;
    return report.outcome == FileOutcome::Done;
}

} // namespace convert
