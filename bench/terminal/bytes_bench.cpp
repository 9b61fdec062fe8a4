// The bytes the terminal host sends: a whole preview against the one-cell scrolls that the
// arrows make, in terminals of the sizes people have. Only what changed since the last frame
// is sent, and a scroll by whole cells is the terminal's own line or character shift.
#include "hosts/terminal/screen.h"
#include "platform/machine/machine.h"
#include "platform/platform.h"
#include "state/state.h"
#include "viewer/navigation.h"
#include "viewer/preview.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A captured picture whose every pixel differs from its neighbours, and a preview drawn at
// its middle: the worst case, where nearly every cell of a scroll changes colour.
void preparePreview(int16_t rowStep) {
    createTables();
    setVideoMode(VideoMode::colour320x200);
    for (int16_t y = 0; y < 200; ++y) {
        for (int16_t x = 0; x < 320; ++x)
            fillBox(x, y, x, y, int16_t((3 * x + 61 * y) & 255));
    }
    // 256 different colours, so that no scroll looks like another one.
    for (int16_t i = 0; i < 256; ++i)
        setPaletteEntry(i, int16_t(i >> 2), int16_t((i * 5) & 63), int16_t((i * 11) & 63));
    saveRect(0, 0, 319, 199, PictureCapture);
    ViewState.zoom = 0;
    ViewState.rowStep = rowStep;
    ViewState.centreX = 160;
    ViewState.centreY = 100;
    redrawPreview();
}

struct Terminal {
    int columns, rows;
};
Terminal terminalOf(const benchmark::State& state) {
    return {int(state.range(0)), int(state.range(1))};
}

// Arguments: the terminal's columns and rows, and the preview's layout (1: 80 x 50, 2: 80 x 25).
void sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"columns", "rows", "rowStep"});
    for (auto [columns, rows] : {std::pair{80, 24}, {100, 30}, {170, 52}}) {
        for (int rowStep : {1, 2})
            b->Args({columns, rows, rowStep});
    }
}

void BM_WholePicture(benchmark::State& state) {
    Terminal t = terminalOf(state);
    preparePreview(int16_t(state.range(2)));
    CellScreen screen;
    std::string out;
    int64_t bytes = 0;
    for (auto _ : state) {
        CellPainter painter;
        composeScreen(machine(), t.columns, t.rows, screen);
        out.clear();
        painter.paint(screen, out);
        bytes += int64_t(out.size());
    }
    state.counters["bytes/op"] = double(bytes) / double(state.iterations());
}
BENCHMARK(BM_WholePicture)->Apply(sizes);

// Each iteration is one one-cell scroll; scrolls alternate with their opposite.
void scrollBackAndForth(benchmark::State& state, ScrollDirection there, ScrollDirection back) {
    Terminal t = terminalOf(state);
    preparePreview(int16_t(state.range(2)));
    CellScreen screen;
    CellPainter painter;
    std::string out;
    composeScreen(machine(), t.columns, t.rows, screen);
    painter.paint(screen, out);
    int64_t bytes = 0;
    bool forth = true;
    for (auto _ : state) {
        scrollPreview(forth ? there : back);
        forth = !forth;
        composeScreen(machine(), t.columns, t.rows, screen);
        out.clear();
        painter.paint(screen, out);
        bytes += int64_t(out.size());
    }
    state.counters["bytes/op"] = double(bytes) / double(state.iterations());
}

void BM_ScrollColumn(benchmark::State& state) {
    scrollBackAndForth(state, ScrollDirection::right, ScrollDirection::left);
}
BENCHMARK(BM_ScrollColumn)->Apply(sizes);

void BM_ScrollRow(benchmark::State& state) {
    scrollBackAndForth(state, ScrollDirection::down, ScrollDirection::up);
}
BENCHMARK(BM_ScrollRow)->Apply(sizes);

} // namespace
