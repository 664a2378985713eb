// What a frame of the first screen costs headless: the frame's own work (input, timers,
// tweens, listeners, scenes, audio, sprites), and that plus drawing it with the software
// renderer into a 960 x 640 surface, as a screenshot would.
#include <SDL.h>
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
    namespace pf = brimble::platform;
    brimble::test::TestGame t;
    t.start();
    t.driver().waitMs(1000);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 960, 640, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    {
        pf::Renderer renderer(sdl, t.pf().fonts, t.pf().config().assetDir);
        for (auto _ : state) {
            t.pf().frame();
            renderer.draw(t.pf().display, t.pf().display.stageHandle(), 960, 640);
        }
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_MenuFrameDrawn)->Unit(benchmark::kMicrosecond);

}  // namespace
