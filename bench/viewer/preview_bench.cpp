// The block preview in the machine: a full redraw against the one-cell scrolls that the
// arrows make, which copy the screen and draw only the exposed row or column.
#include "platform/machine/machine.h"
#include "platform/platform.h"
#include "state/state.h"
#include "viewer/navigation.h"
#include "viewer/preview.h"

#include <benchmark/benchmark.h>

namespace {

// A captured picture whose every pixel differs from its neighbours, and a preview drawn at
// the middle of it.
void preparePreview(int16_t zoom, int16_t rowStep) {
    createTables();
    setVideoMode(VideoMode::colour320x200);
    for (int16_t y = 0; y < 200; ++y) {
        for (int16_t x = 0; x < 320; ++x)
            fillBox(x, y, x, y, int16_t((3 * x + 61 * y) & 255));
    }
    saveRect(0, 0, 319, 199, PictureCapture);
    ViewState.zoom = zoom;
    ViewState.rowStep = rowStep;
    ViewState.centreX = 160;
    ViewState.centreY = 100;
    redrawPreview();
}

// Cells drawn: what the pixels written come to once the screen copy (the rectangle left in
// ScratchBuffer) is taken off, in cells of the layout.
void reportWork(benchmark::State& state, int64_t pixels, int64_t copied, int16_t rowStep) {
    double ops = double(state.iterations());
    state.counters["pixels/op"] = double(pixels) / ops;
    state.counters["cells/op"] = double(pixels - copied) / (16.0 * rowStep) / ops;
}

void BM_FullRedraw(benchmark::State& state) {
    int16_t rowStep = int16_t(state.range(0));
    preparePreview(0, rowStep);
    int64_t before = machine().video.pixelsWritten;
    for (auto _ : state) {
        redrawPreview();
        benchmark::ClobberMemory();
    }
    reportWork(state, machine().video.pixelsWritten - before, 0, rowStep);
}
BENCHMARK(BM_FullRedraw)->ArgName("rowStep")->Arg(1)->Arg(2);

// Each iteration is one one-cell move; moves alternate with their opposite, so the window
// stays where the guards would let it go.
void scrollBackAndForth(benchmark::State& state, ScrollDirection there, ScrollDirection back) {
    int16_t rowStep = int16_t(state.range(0));
    preparePreview(0, rowStep);
    int64_t before = machine().video.pixelsWritten;
    int64_t copied = 0;
    bool forth = true;
    for (auto _ : state) {
        scrollPreview(forth ? there : back);
        forth = !forth;
        benchmark::ClobberMemory();
        copied += int64_t(uint16_t(ScratchBuffer[0]) / 8) * uint16_t(ScratchBuffer[1]);
    }
    reportWork(state, machine().video.pixelsWritten - before, copied, rowStep);
}

void BM_ScrollRow(benchmark::State& state) {
    scrollBackAndForth(state, ScrollDirection::down, ScrollDirection::up);
}
BENCHMARK(BM_ScrollRow)->ArgName("rowStep")->Arg(1)->Arg(2);

void BM_ScrollColumn(benchmark::State& state) {
    scrollBackAndForth(state, ScrollDirection::right, ScrollDirection::left);
}
BENCHMARK(BM_ScrollColumn)->ArgName("rowStep")->Arg(1)->Arg(2);

} // namespace
