// From a tap to the shown reply against the local server, in frames paced as the window paces
// them (one every 1000/30 ms): the track list is on show, a tap on another track's icon sends
// its request, and the frames are counted until the new track's race is in the rows. The
// headless wait for replies is off, as in the window.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "shell/scenenames.h"
#include "support/localserver.h"

namespace {

namespace test = brimble::test;

void BM_TapToShownReply(benchmark::State& state) {
    test::LocalServer server;
    for (int track : {1, 2}) {
        auto player = server.signUp("Track" + std::to_string(track));
        // Without its race a track's rows never show the name: every tap would wait it out.
        if (server.upload(player.account, {.track = track, .laps = 5}).empty()) {
            state.SkipWithError("the server refused the race");
            return;
        }
    }
    test::TestGame t;
    t.game().settings.GameServerBase = server.url();
    t.openScreen(brimble::scene::downloadrace, {{"CurrentTrack", 1}, {"NumLapsMulti", 5}});
    t.pf().http.setWaitForReplies(false);
    auto pacedFrame = [&] {
        auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(33333);
        t.pf().frame();
        std::this_thread::sleep_until(until);
    };
    for (int i = 0; i < 30; ++i) pacedFrame();  // the first list has come in

    int track = 1, taps = 0, frames = 0, most = 0;
    for (auto _ : state) {
        track = 3 - track;
        std::string wanted = "Track" + std::to_string(track);
        // The icon's spot: icons stand 50 apart from x 85, at y 25.
        t.pf().input.pushTouch(0, brimble::platform::Phase::Began, 85 + 50 * (track - 1), 25);
        t.pf().input.pushTouch(0, brimble::platform::Phase::Ended, 85 + 50 * (track - 1), 25);
        int n = 0;
        do {
            pacedFrame();
            ++n;
        } while (!t.driver().findByText(wanted).alive() && n < 300);
        ++taps;
        frames += n;
        most = std::max(most, n);
    }
    state.counters["frames_after_the_tap"] = static_cast<double>(frames) / std::max(taps, 1);
    state.counters["most_frames"] = most;
}
BENCHMARK(BM_TapToShownReply)->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace
