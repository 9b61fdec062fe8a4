/*
 * Keeps a 320 x 200 picture as one colour index a pixel, with tables from index to candidate, and
 * has a view of it written as ANSI text. startPicture readies the context, a capture fills it, and
 * encodePicture hands its pixels and tables to writeAnsiCells. A colour screen needing at most 256
 * candidates is captured whole against table 0. One needing more only sets lineTables, and its
 * lines are captured at each encoding, since the pixels they sample depend on the view.
 */
#include "library/pipeline.h"

#include "library/candidates.h"
#include "library/colour_table.h"
#include "library/matching.h"
#include "library/view.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int pixels = 320 * 200;
constexpr int16_t unmatched = -1;
constexpr const char* contradiction = "a colour did not match back to its candidate";

// Each channel drops its low two bits and the rest pack into 18, the numbering of
// EveryColourMatch: 255, 128, 4 gives 63 << 12 | 32 << 6 | 1 = 260097.
int colourKey(const uint8_t* rgb) {
    return (rgb[0] & 0xFC) << 10 | (rgb[1] & 0xFC) << 4 | rgb[2] >> 2;
}

// A table of the candidates of some pixels, in the order they first appear, and each pixel's
// index into it.
struct CandidateList {
    std::vector<int16_t> candidates;
    std::vector<uint8_t> indexAt;

    // False when more than 256 candidates are needed.
    template <typename PixelAt>
    bool make(const PictureContext& context, int count, PixelAt pixelAt) {
        // The inverse of `candidates`, so a repeated candidate finds its index without a search.
        // Candidate numbers are subscripts here, so the pixels looked up must not hold -1.
        std::array<int16_t, candidateSlots> indexOf;
        indexOf.fill(unmatched);
        indexAt.resize(size_t(count));
        for (int i = 0; i < count; ++i) {
            int16_t candidate = context.candidateOfPixel[size_t(pixelAt(i))];
            if (indexOf[size_t(candidate)] == unmatched) {
                // Index 255 is the last that fits indexAt's bytes; a 257th candidate ends the
                // listing with indexAt only part filled.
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
        // An empty list still gives lastIndex 0, not -1; three candidates give 2.
        table.lastIndex = int16_t(std::max<size_t>(candidates.size(), 1) - 1);
        return table;
    }

    // Whether each candidate's colour matched back to it in `matches`.
    bool matchedBack(const MatchTable& matches) const {
        // Entry i was made from candidate i's own colour, so another match would show its pixels
        // as a different candidate.
        for (size_t i = 0; i < candidates.size(); ++i) {
            if (matches[i] != candidates[i])
                return false;
        }
        return true;
    }
};

// The lines of `view` captured with tables of their own.
FileReport captureLines(PictureContext& context, const PreviewWindow& view) {
    PreviewWindow bounded = view;
    computeBounds(bounded);
    for (int16_t row = 0; row <= 49; row += view.rowStep) {
        CandidateList line;
        // The result needs no test: 79 cells cannot need more than 256 candidates.
        line.make(context, 79, [&bounded, row](int col) {
            PicturePoint p = cellPoint(bounded, int16_t(col), row);
            return 320 * p.y + p.x;
        });
        std::array<uint8_t, 79> indices;
        std::copy(line.indexAt.begin(), line.indexAt.end(), indices.begin());
        captureLine(context, view, row, indices, line.colours(context));
        if (!line.matchedBack(context.tables[size_t(row)]))
            return {FileOutcome::failed, contradiction};
    }
    return {};
}

class BytesSink final : public AnsiSink {
  public:
    explicit BytesSink(std::string& into) : bytes(&into) {}

    FileReport write(std::string_view text, bool lineEnd) override {
        bytes->append(text);
        if (lineEnd)
            bytes->append("\r\n");
        return {};
    }

  private:
    std::string* bytes;
};

} // namespace

void startPicture(PictureContext& context) {
    context.captured.fill(0);
    context.candidates = {};
    context.candidateCount = buildCandidates(basePalette(), context.candidates);
    for (MatchTable& table : context.tables)
        table.fill(0);
    // A lineTables left set would make encodePicture capture lines from the previous picture's
    // candidateOfPixel.
    context.tablePerLine = false;
    context.lineTables = false;
}

void captureScreen(PictureContext& context, const PictureIndices& decoded,
                   const PictureColours& colours) {
    context.captured = decoded;
    lookUpColours(context.candidates, context.candidateCount, colours.palette, colours.lastIndex,
                  context.tables[0]);
}

// Changes only the pixels that the row's 79 cells sample (x 5, y 10 is pixel 3205) and the row's
// own table, leaving the rest of the screen as it was.
void captureLine(PictureContext& context, const PreviewWindow& view, int16_t row,
                 const std::array<uint8_t, 79>& indices, const PictureColours& colours) {
    PreviewWindow bounded = view;
    computeBounds(bounded);
    for (int16_t col = 0; col < 79; ++col) {
        PicturePoint p = cellPoint(bounded, col, row);
        context.captured[size_t(320 * p.y + p.x)] = indices[size_t(col)];
    }
    context.tablePerLine = true;
    lookUpColours(context.candidates, context.candidateCount, colours.palette, colours.lastIndex,
                  context.tables[size_t(row)]);
}

bool captureColourScreen(PictureContext& context, const PictureColourScreen& screen,
                         std::string& why) {
    const EveryColourMatch& candidateOfKey = everyColourMatch();
    for (int p = 0; p < pixels; ++p)
        context.candidateOfPixel[size_t(p)] =
            candidateOfKey[size_t(colourKey(&screen[size_t(3 * p)]))];
    CandidateList whole;
    context.lineTables = !whole.make(context, pixels, [](int i) { return i; });
    // The captured pixels and tables are still untouched here; captureLines fills them once a view
    // is known.
    if (context.lineTables)
        return true;
    PictureIndices indices;
    std::copy(whole.indexAt.begin(), whole.indexAt.end(), indices.begin());
    captureScreen(context, indices, whole.colours(context));
    if (!whole.matchedBack(context.tables[0])) {
        why = contradiction;
        return false;
    }
    return true;
}

PreviewWindow windowOf(const View& view) {
    PreviewWindow window{};
    // Zoom 1 to 4 is kept as 0 to 3, with values outside brought in first: 9 gives 3.
    window.zoom = int16_t(std::clamp(view.zoom, int16_t{1}, int16_t{4}) - 1);
    window.rowStep = view.lines == 25 ? layout80x25 : layout80x50;
    window.centreX = view.centreX;
    window.centreY = view.centreY;
    clampCentre(window);
    return window;
}

FileReport encodePicture(PictureContext& context, const PreviewWindow& view, AnsiSink& out) {
    // Repeated on every call, because another view samples other pixels, and done before
    // writeAnsiCells reads what it captures.
    if (context.lineTables) {
        FileReport lines = captureLines(context, view);
        if (lines.outcome != FileOutcome::done)
            return lines;
    }
    MatchedPicture picture{context.captured.data(), context.tables.data(), context.tablePerLine,
                           &context.candidates};
    return writeAnsiCells(picture, view, out);
}

FileReport encodePictureBytes(PictureContext& context, const PreviewWindow& view,
                              std::string& bytes) {
    // Earlier contents are dropped even if the encoding then fails.
    bytes.clear();
    bytes.reserve(48 * 1024);
    BytesSink sink(bytes);
    return encodePicture(context, view, sink);
}
