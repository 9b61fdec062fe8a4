// The work done while the wait box shows: building the candidates and matching a full
// 256-colour table.
#include "colour/candidates.h"
#include "colour/matching.h"
#include "state/state.h"

#include <benchmark/benchmark.h>

namespace {

void prepareTables() {
    createTables();
    loadBasePalette();
    buildCandidates();
}

void BM_BuildCandidates(benchmark::State& state) {
    prepareTables();
    for (auto _ : state) {
        buildCandidates();
        benchmark::DoNotOptimize(CandidateTable);
    }
}
BENCHMARK(BM_BuildCandidates);

// A table of colours scattered over the colour space, few of them exact candidate colours,
// so that most scans run over the whole candidate table.
void BM_MatchPalette(benchmark::State& state) {
    prepareTables();
    paletteLastIndex = 255;
    for (int16_t k = 0; k <= 255; ++k) {
        GifPalette[k] = {int16_t((k * 37 + 3) % 64), int16_t((k * 11 + 29) % 64),
                         int16_t((k * 53 + 17) % 64)};
    }
    for (auto _ : state) {
        matchPalette();
        benchmark::DoNotOptimize(ColourMatch);
    }
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_MatchPalette);

} // namespace
