// How long a frame of the menu screen takes headless, with and without drawing it through
// the software renderer at the default screenshot size.
#include <benchmark/benchmark.h>

#include "platform/renderer.h"
#include "support/testgame.h"

namespace {

void BM_MenuFrame(benchmark::State& state) {
    brimble::test::TestGame t;
    t.start();
    t.driver().waitMs(1000);
    for (auto _ : state) t.pf().frame();
}
BENCHMARK(BM_MenuFrame);

void BM_MenuFrameDrawn(benchmark::State& state) {
    brimble::test::TestGame t;
    t.start();
    t.driver().waitMs(1000);
    brimble::test::TempDir dir;
    for (auto _ : state) {
        t.pf().frame();
        t.driver().screenshot(dir.path() / "menu.png");
    }
}
BENCHMARK(BM_MenuFrameDrawn)->Unit(benchmark::kMillisecond);

}  // namespace
