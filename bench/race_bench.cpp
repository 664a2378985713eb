// The headless race: frames a second of a 5-lap race with three opponents replaying drives,
// and the time of one whole race build.
#include <benchmark/benchmark.h>

#include "race/game.h"
#include "shell/helpers.h"
#include "support/testgame.h"

namespace {

using brimble::test::TestGame;

// A drive of a few thousand samples for each opponent: a slow weave along the grid.
std::vector<std::string> drive(int samples) {
    std::string text;
    for (int i = 0; i < samples; ++i) {
        double dx = -1 - (i % 7) * 0.1, dy = ((i / 40) % 2 ? 0.5 : -0.5);
        for (double v : {dx, dy, 270.0 + (i % 11), 5.0}) text += brimble::shell::numText(v) + ",";
    }
    text += "/";
    return brimble::shell::splitFields(text, ',');
}

void startRace(TestGame& t) {
    t.start();
    auto& p = t.game().profile();
    p.set("CurrentTrack", 1);
    p.set("NumLaps", 5);
    p.set("Session", 1);
    p.set("GhostMode", true);
    auto& g = t.game().g;
    g.OpGame2 = g.OpGame3 = g.OpGame4 = drive(4000);
    t.game().gotoScene("game");
    t.driver().frames(1);
}

void BM_RaceFrame(benchmark::State& state) {
    TestGame t;
    startRace(t);
    auto* race = static_cast<brimble::race::RaceScene*>(t.pf().scenes.currentScene());
    while (!race->started) t.pf().frame();
    race->drv.u = 1;  // a long drift: steering, skid marks and smoke every frame
    for (auto _ : state) t.pf().frame();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RaceFrame)->Iterations(20000);

void BM_RaceBuild(benchmark::State& state) {
    TestGame t;
    t.start();
    for (auto _ : state) {
        t.game().gotoScene("game");
        t.pf().frame();
        state.PauseTiming();
        t.game().gotoScene("menu");
        t.driver().waitMs(400);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RaceBuild)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// "loadrace" in a single race: the draw, three drives read and split into sample lists.
void BM_LoadRace(benchmark::State& state) {
    TestGame t;
    t.start();
    t.game().profile().set("Session", 1);
    for (auto _ : state) {
        t.game().gotoScene("loadrace");
        t.pf().frame();
    }
}
BENCHMARK(BM_LoadRace)->Unit(benchmark::kMillisecond);

}  // namespace
