// Nothing a screen hands to a service outlives the screen: its back action, the completion of
// an alert it showed and the completion of a sound it played are dropped with it. Each case
// reaches the dead screen through `this`, so the sanitizer build turns a regression into a
// use-after-free report, and the counters catch it in the normal build.
#include <gtest/gtest.h>

#include "support/testgame.h"

namespace brimble::shell {
namespace {

struct Calls {
    int back = 0, alert = 0, sound = 0;
};

// Hands all three to the services, each reaching the scene's own members.
struct Leaving : GameScene {
    Calls& calls;
    int mine = 0;
    Leaving(Game& g, Calls& c) : GameScene(g), calls(c) {}
    void build(Obj) override {
        Calls* c = &calls;  // counted outside the scene, so the normal build sees a late call
        setBack([this, c] { c->back += ++mine; });
        alert({.title = "Network Error",
               .message = "Error loading data, Please try again.",
               .buttons = {"OK"},
               .onComplete = [this, c](int) { c->alert += ++mine; }});
        play(game.sounds.BeepSound,
             {.channel = 4, .onComplete = [this, c](bool) { c->sound += ++mine; }});
    }
};

// Sets no back action of its own.
struct Careless : GameScene {
    using GameScene::GameScene;
    void build(Obj) override {}
};

struct Fixture {
    test::TestGame t{test::TestGameOptions{.testSounds = true}};
    Calls calls;
    Fixture() {
        t.pf().scenes.add("leaving", [this] { return std::make_unique<Leaving>(t.game(), calls); });
        t.pf().scenes.add("careless", [this] { return std::make_unique<Careless>(t.game()); });
        t.start();
        t.game().gotoScene("leaving");
        t.driver().frames(2);
        t.game().gotoScene("careless");
        t.driver().waitMs(400);  // the cross-fade is over: "leaving" is discarded
    }
};

TEST(SceneLifetime, ABackPressAfterTheScreenWasLeftRunsNothingOfIt) {
    Fixture f;
    EXPECT_FALSE(f.t.game().g.backFunc) << "the discarded screen's back action was cleared";
    f.t.driver().tapOn(f.t.driver().findByText("OK"));  // the alert would take the key
    f.t.driver().press("escape");
    EXPECT_EQ(f.calls.back, 0);
    EXPECT_FALSE(f.t.pf().device.quitRequested()) << "back is still handled";
}

TEST(SceneLifetime, AnAlertLeftUpOverTheNextScreenStillClosesButCallsNothing) {
    Fixture f;
    platform::Obj ok = f.t.driver().findByText("OK");
    ASSERT_TRUE(ok.alive()) << "the alert stays up over the next screen";
    f.t.driver().tapOn(ok);
    EXPECT_FALSE(f.t.pf().alerts.visible());
    EXPECT_EQ(f.calls.alert, 0);
}

TEST(SceneLifetime, ASoundThatEndsAfterItsScreenWasLeftCallsNothing) {
    Fixture f;
    f.t.driver().waitMs(1000);  // the half-second beep ends
    EXPECT_FALSE(f.t.pf().audio->isPlaying(4));
    EXPECT_EQ(f.calls.sound, 0);
}

TEST(SceneLifetime, WhileTheScreenIsOnShowEverythingStillReachesIt) {
    test::TestGame t{test::TestGameOptions{.testSounds = true}};
    Calls calls;
    t.pf().scenes.add("leaving", [&] { return std::make_unique<Leaving>(t.game(), calls); });
    t.start();
    t.game().gotoScene("leaving");
    t.driver().waitMs(400);
    t.driver().tapOn(t.driver().findByText("OK"));
    t.driver().press("escape");
    t.driver().waitMs(1000);
    EXPECT_EQ(calls.alert, 1);
    EXPECT_EQ(calls.back, 2);
    EXPECT_EQ(calls.sound, 3);
}

}  // namespace
}  // namespace brimble::shell
