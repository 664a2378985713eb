// The frame order and the clock: timers, tweens and per-frame listeners.
#include <gtest/gtest.h>

#include "support/testgame.h"

namespace brimble::platform {
namespace {

struct Fixture {
    test::TempDir dir;
    Platform p{PlatformConfig{.headless = true, .dataDir = dir.path(), .seed = 1}};
    Driver drive{p};
};

TEST(FrameOrder, InputThenTimersThenTweensThenListenersThenSceneChange) {
    Fixture f;
    std::vector<std::string> log;
    struct Probe : Scene {
        std::vector<std::string>& log;
        explicit Probe(std::vector<std::string>& l) : log(l) {}
        void build(Obj) override { log.push_back("scene"); }
    };
    f.p.scenes.add("probe", [&] { return std::make_unique<Probe>(log); });
    Obj box =
        f.p.display.newRect(f.p.display.stage(), {.x = 10, .y = 10, .width = 20, .height = 20});
    box->onTouch = [&](const TouchEvent&) {
        log.push_back("input");
        return true;
    };
    f.p.timeline.after(0, [&] {
        log.push_back("timer");
        // The move is asked for early in the frame, yet "scene" is expected last, so scene changes
        // wait until the listeners have run.
        f.p.scenes.gotoScene("probe");
    });
    // At 10 ms the tween is shorter than a frame, so it completes within the single frame run
    // here.
    f.p.timeline.tween(box, {.time = 10, .x = 50, .onComplete = [&] { log.push_back("tween"); }});
    f.p.timeline.onEnterFrame([&] { log.push_back("frame"); });
    // Queued last but expected first in the log: the stages of the frame set the order, not the
    // order of these calls.
    f.p.input.pushTouch(0, Phase::Began, 10, 10);
    f.p.frame();
    EXPECT_EQ(log, (std::vector<std::string>{"input", "timer", "tween", "frame", "scene"}));
}

TEST(Timers, FireOnTheFirstFrameAtOrAfterTheirTimeInDueOrder) {
    Fixture f;
    std::vector<std::pair<int, double>> fired;
    // Added out of due order, with 100 twice, so the timers must be sorted by time and equal times
    // must both fire.
    for (int ms : {500, 100, 100, 0})
        f.p.timeline.after(ms, [&, ms] { fired.emplace_back(ms, f.p.timeline.now()); });
    f.drive.waitMs(1000);
    ASSERT_EQ(fired.size(), 4u);
    EXPECT_EQ(fired[0].first, 0);
    EXPECT_EQ(fired[1].first, 100);
    EXPECT_EQ(fired[2].first, 100);
    EXPECT_EQ(fired[3].first, 500);
    EXPECT_NEAR(fired[3].second, 500, 1e-6) << "500 ms is exactly 15 frames";
    EXPECT_NEAR(fired[1].second, 100, 1e-6) << "100 ms is exactly 3 frames";
    bool late = false;
    f.p.timeline.after(40, [&] { late = f.p.timeline.now() >= 40; });
    double start = f.p.timeline.now();
    // A frame lasts about 33.3 ms, since 15 of them make 500. After one frame 40 ms has not
    // passed; after two, at about 66.7 ms, it has.
    f.drive.frames(2);
    EXPECT_TRUE(late) << "40 ms falls inside the second frame, after " << start;
}

TEST(Timers, CancelledAndOwnerDroppedTimersNeverFire) {
    Fixture f;
    int fired = 0;
    TimerId a = f.p.timeline.after(100, [&] { ++fired; });
    f.p.timeline.after(
        100, [&] { ++fired; }, /*owner=*/7);
    // A timer cancelled by an earlier callback of the same frame does not fire either.
    TimerId late{};
    // Both timers are due at 50 ms and this one was added first, so it runs first and cancels the
    // other. The id is captured by reference because it is assigned only on the next line.
    f.p.timeline.after(50, [&] { f.p.timeline.cancel(late); });
    late = f.p.timeline.after(50, [&] { ++fired; });
    f.p.timeline.cancel(a);
    f.p.timeline.dropOwner(7);
    // Runs well past the latest due time of 100 ms, so a timer that survived would have fired.
    f.drive.waitMs(300);
    EXPECT_EQ(fired, 0);
}

TEST(Tweens, EaseFromTheStartValueAfterTheDelayAndComplete) {
    Fixture f;
    Obj o = f.p.display.newRect(f.p.display.stage(), {.x = 0, .width = 1, .height = 1});
    bool done = false;
    f.p.timeline.tween(
        o, {.time = 300, .delay = 100, .x = 300, .alpha = 0, .onComplete = [&] { done = true; }});
    // This uses up the delay exactly, so x must still hold its start value.
    f.drive.waitMs(100);
    EXPECT_DOUBLE_EQ(o->x, 0);
    f.drive.waitMs(100);  // 100 ms into the tween: a third of the way
    EXPECT_NEAR(o->x, 100, 1e-6);
    // Alpha runs from 1 down to 0, so a third of the way through it is 1 - 1/3 = 2/3.
    EXPECT_NEAR(o->alpha, 2.0 / 3, 1e-6);
    EXPECT_FALSE(done);
    f.drive.waitMs(200);
    // The end value must be met exactly, not merely approached by adding up steps.
    EXPECT_DOUBLE_EQ(o->x, 300);
    EXPECT_DOUBLE_EQ(o->alpha, 0);
    EXPECT_TRUE(done);
}

TEST(Tweens, InOutExpoIsSymmetricAndATweenOfARemovedObjectNeverCompletes) {
    EXPECT_DOUBLE_EQ(ease(Easing::InOutExpo, 0), 0);
    EXPECT_DOUBLE_EQ(ease(Easing::InOutExpo, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(ease(Easing::InOutExpo, 1), 1);
    EXPECT_LT(ease(Easing::InOutExpo, 0.1), 0.01);
    // The points 0.2 and 0.8 lie equally far from the middle, so on a symmetric curve their values
    // add up to 1.
    EXPECT_NEAR(ease(Easing::InOutExpo, 0.2) + ease(Easing::InOutExpo, 0.8), 1, 1e-12);

    Fixture f;
    Obj o = f.p.display.newRect(f.p.display.stage(), {});
    bool done = false;
    f.p.timeline.tween(o, {.time = 100, .x = 5, .onComplete = [&] { done = true; }});
    // One frame lets the tween get under way, so the object is removed from a running tween.
    f.p.frame();
    f.p.display.remove(o);
    f.drive.waitMs(500);
    EXPECT_FALSE(done);
    // The tween must also leave the active list; staying silent there would not be enough.
    EXPECT_EQ(f.p.timeline.activeTweens(), 0u);
}

TEST(EnterFrame, ListenersRunInAttachOrderAndMayRemoveThemselves) {
    Fixture f;
    std::vector<int> order;
    ListenerId first{};
    // Captured by reference, because the id is assigned only after the lambda has been made.
    first = f.p.timeline.onEnterFrame([&] {
        order.push_back(1);
        f.p.timeline.removeEnterFrame(first);
    });
    f.p.timeline.onEnterFrame([&] { order.push_back(2); });
    f.p.frame();
    f.p.frame();
    // The first frame gives 1 and 2, the second only 2. A listener that removes itself must not
    // make the loop skip the one after it.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 2}));
}

}  // namespace
}  // namespace brimble::platform
