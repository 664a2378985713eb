// What the web popup costs with the game server's more-games page, 400 x 320 logical units
// painted at 2 pixels a unit (800 x 640):
// - making what pages share (done when the popup opens, before its page is due);
// - the page alone: parsed, laid out and painted, as in the frame where it arrives; and laid
//   out and painted again, as when its pictures arrive;
// - the whole frame in which the page arrives (the loopback reply included), from a game on
//   the menu;
// - a frame with the popup shown and nothing changed, without and with drawing into a
//   960 x 640 surface (compare with the menu's own frame in menu_bench);
// - a frame that scrolls the page by a wheel notch (a repaint).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include "platform/renderer.h"
#include "platform/webpage.h"
#include "support/localserver.h"

namespace {

namespace pf = brimble::platform;
namespace test = brimble::test;

constexpr int kWidth = 400, kHeight = 320, kScale = 2;

std::string moreGamesUrl(const test::LocalServer& server) {
    return server.url() + "/apps/android.asp?game=brimble";
}

// Run alone, its one iteration is the first popup of a process: the font configuration loads.
void BM_EngineMade(benchmark::State& state) {
    for (auto _ : state) pf::WebEngine engine;
}
BENCHMARK(BM_EngineMade)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PageParseLayoutPaint(benchmark::State& state) {
    test::LocalServer server;
    std::string html = server.get("/apps/android.asp?game=brimble");
    pf::WebEngine engine;
    std::vector<uint32_t> pixels(kWidth * kScale * kHeight * kScale);
    for (auto _ : state) {
        pf::WebPage page(engine, html, moreGamesUrl(server), nullptr);
        page.layout(kWidth, kHeight);
        page.paint(pixels.data(), kWidth * kScale, kHeight * kScale, 0);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_PageParseLayoutPaint)->Unit(benchmark::kMillisecond);

void BM_PageRelayoutPaintWithPictures(benchmark::State& state) {
    test::LocalServer server;
    std::string html = server.get("/apps/android.asp?game=brimble");
    pf::WebEngine engine;
    std::vector<std::string> wanted;
    pf::WebPage page(engine, html, moreGamesUrl(server),
                     [&](const std::string& url) { wanted.push_back(url); });
    std::string base = server.url();
    for (const std::string& url : wanted)
        page.imageArrived(url, server.get(url.substr(base.size())));
    std::vector<uint32_t> pixels(kWidth * kScale * kHeight * kScale);
    for (auto _ : state) {
        page.layout(kWidth, kHeight);
        page.paint(pixels.data(), kWidth * kScale, kHeight * kScale, 0);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["pictures"] = static_cast<double>(wanted.size());
}
BENCHMARK(BM_PageRelayoutPaintWithPictures)->Unit(benchmark::kMillisecond);

struct PopupOnMenu {
    test::LocalServer server;
    test::TestGame t;
    PopupOnMenu() {
        t.start();
        t.driver().waitMs(1000);
    }
    void open() {
        t.pf().web.open(
            {.x = 80, .y = 0, .width = kWidth, .height = kHeight, .url = moreGamesUrl(server)});
    }
};

void BM_FrameThePageArrives(benchmark::State& state) {
    PopupOnMenu m;
    for (auto _ : state) {
        state.PauseTiming();
        m.open();
        state.ResumeTiming();
        m.t.pf().frame();
        state.PauseTiming();
        m.t.pf().frame();  // its pictures
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FrameThePageArrives)->Unit(benchmark::kMillisecond);

void BM_FramePopupShownNothingChanged(benchmark::State& state) {
    PopupOnMenu m;
    m.open();
    m.t.driver().frames(3);
    for (auto _ : state) m.t.pf().frame();
}
BENCHMARK(BM_FramePopupShownNothingChanged);

void BM_FramePopupShownNothingChangedDrawn(benchmark::State& state) {
    PopupOnMenu m;
    m.open();
    m.t.driver().frames(3);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 960, 640, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    {
        pf::Renderer renderer(sdl, m.t.pf().fonts, m.t.pf().config().assetDir);
        for (auto _ : state) {
            m.t.pf().frame();
            renderer.draw(m.t.pf().display, m.t.pf().display.stageHandle(), 960, 640);
        }
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_FramePopupShownNothingChangedDrawn)->Unit(benchmark::kMicrosecond);

void BM_FrameScrollsTheShownPage(benchmark::State& state) {
    PopupOnMenu m;
    m.open();
    m.t.driver().frames(3);
    double notch = -1;
    for (auto _ : state) {
        m.t.pf().web.wheel(200, 160, notch);
        notch = -notch;
        m.t.pf().frame();
    }
}
BENCHMARK(BM_FrameScrollsTheShownPage)->Unit(benchmark::kMillisecond);

}  // namespace
