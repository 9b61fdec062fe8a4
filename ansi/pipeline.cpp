/*
 * Turns a decoded screen and its colours into ANSI picture bytes, with the working state in a
 * PictureContext that the caller owns. startPicture must run first, because the matching in
 * captureScreen and captureLine reads the candidates it builds. The captures fill the pixels and
 * match tables, and encodePicture hands the encoder pointers to them together with a window and a
 * sink.
 */
#include "ansi/pipeline.h"

#include "colour/candidates.h"
#include "colour/matching.h"
#include "state/view.h"

namespace {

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
    // Not owned: the string must outlive the sink, as it does in encodePictureBytes.
    std::string* bytes;
};

} // namespace

void startPicture(PictureContext& context) {
    context.captured.fill(0);
    context.candidates = {};
    context.candidateCount = buildCandidates(basePalette(), context.candidates);
    for (MatchTable& table : context.tables)
        table.fill(0);
    context.tablePerLine = false;
}

void captureScreen(PictureContext& context, const PictureIndices& decoded,
                   const PictureColours& colours) {
    context.captured = decoded;
    matchColours(context.candidates, context.candidateCount, colours.palette, colours.lastIndex,
                 context.tables[0]);
}

void captureLine(PictureContext& context, const PreviewWindow& view, int16_t row,
                 const std::array<uint8_t, 79>& indices, const PictureColours& colours) {
    // The caller's window is const, so the bounds are worked out in a copy.
    PreviewWindow bounded = view;
    computeBounds(bounded);
    for (int16_t col = 0; col < 79; ++col) {
        PicturePoint p = cellPoint(bounded, col, row);
        // The screen is stored row by row, 320 pixels to a row: the point x 10, y 2 is entry 650.
        context.captured[size_t(320 * p.y + p.x)] = indices[size_t(col)];
    }
    context.tablePerLine = true;
    // The row picks the table, so it must be 0..49.
    matchColours(context.candidates, context.candidateCount, colours.palette, colours.lastIndex,
                 context.tables[size_t(row)]);
}

PreviewWindow viewWindow(int16_t zoom, int16_t rowStep, int16_t centreX, int16_t centreY) {
    PreviewWindow view{};
    view.zoom = zoom;
    view.rowStep = rowStep;
    view.centreX = centreX;
    view.centreY = centreY;
    clampCentre(view);
    return view;
}

FileReport encodePicture(const PictureContext& context, const PreviewWindow& view, AnsiSink& out) {
    MatchedPicture picture{&context.captured, context.tables.data(), context.tablePerLine,
                           &context.candidates};
    return writeAnsiCells(picture, view, out);
}

FileReport encodePictureBytes(const PictureContext& context, const PreviewWindow& view,
                              std::string& bytes) {
    bytes.clear();
    bytes.reserve(48 * 1024);
    BytesSink sink(bytes);
    return encodePicture(context, view, sink);
}
