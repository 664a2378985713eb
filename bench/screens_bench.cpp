// What building each screen costs headless: the frame in which the scene manager builds the
// screen (its objects, tables, texts measured), from a game already on the menu. The
// cross-fade that follows is run outside the timing.
#include <benchmark/benchmark.h>

#include "shell/scenenames.h"
#include "support/testgame.h"

namespace {

namespace scene = brimble::scene;

void BM_BuildScreen(benchmark::State& state, const char* name) {
    brimble::test::TestGame t;
    t.start();
    t.driver().waitMs(2000);
    for (auto _ : state) {
        t.game().gotoScene(name);
        t.pf().frame();
        state.PauseTiming();
        t.driver().waitMs(400);
        state.ResumeTiming();
    }
}

BENCHMARK_CAPTURE(BM_BuildScreen, menu, scene::menu)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildScreen, selecttrack, scene::selecttrack)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildScreen, raceoptions, scene::raceoptions)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildScreen, raceover, scene::raceover)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildScreen, shop, scene::shop)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildScreen, paint, scene::paint)->Unit(benchmark::kMicrosecond);

}  // namespace
