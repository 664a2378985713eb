// The hardware-key routing and the way-station scene "ad".
#include <gtest/gtest.h>

#include "shell/startup.h"
#include "support/testgame.h"

namespace brimble::shell {
namespace {

// A screen whose back action is counted.
struct Counted : GameScene {
    int& backs;
    Counted(Game& g, int& b) : GameScene(g), backs(b) {}
    void build(Obj) override {
        setBack([this] { ++backs; });
    }
};

struct Routed {
    test::TestGame t;
    int backs = 0;
    Routed() {
        t.pf().scenes.add("counted", [this] { return std::make_unique<Counted>(t.game(), backs); });
        t.start();
        t.game().gotoScene("counted");
        t.driver().waitMs(400);
    }
};

TEST(KeyRouting, EveryKeyAndPhaseAsTheTableSays) {
    struct Case {
        const char* key;
        const char* phase;
        bool handled;
        int backs;
    } cases[] = {{"back", "down", true, 1},      {"back", "up", true, 0},
                 {"menu", "down", true, 0},      {"menu", "up", true, 0},
                 {"volumeUp", "down", false, 0}, {"volumeDown", "up", false, 0},
                 {"search", "down", false, 0}};
    for (const Case& c : cases) {
        Routed r;
        bool handled = onKeyEvent(r.t.game(), {c.key, c.phase});
        EXPECT_EQ(handled, c.handled) << c.key << " " << c.phase;
        EXPECT_EQ(r.backs, c.backs) << c.key << " " << c.phase;
    }
}

TEST(KeyRouting, BackNeverClosesTheGameEvenWithNoBackAction) {
    test::TestGame t;
    shell::startUp(t.game());  // backFunc is empty until the menu is built
    t.driver().press("escape");
    t.driver().waitMs(400);
    t.driver().press("escape");
    EXPECT_FALSE(t.pf().device.quitRequested());
}

TEST(KeyRouting, DuringACrossFadeBackActsForTheIncomingScreen) {
    Routed r;
    r.t.game().gotoScene("menu");
    r.t.driver().frames(2);
    ASSERT_TRUE(r.t.pf().scenes.fading());
    r.t.driver().press("escape");
    EXPECT_EQ(r.backs, 0) << "the menu's back action replaced the old screen's";
    // And it did act: the key was not dropped while the screens fade.
    EXPECT_EQ(r.t.alertTitle(), "Exit Game?");
}

TEST(WayStation, IgnoresBackAndMovesOnAfter500MsToSceneToGo) {
    Routed r;
    r.t.game().g.SceneToGo = "menu";
    r.t.game().gotoScene("ad");
    r.t.driver().frames(1);
    auto& d = r.t.driver();
    EXPECT_TRUE(d.findByImage("images/loading.png").alive());
    EXPECT_TRUE(d.findByImage("images/menubg.jpg").alive());
    d.press("escape");
    EXPECT_EQ(r.backs, 0);
    // SceneToGo is read when the timer fires, not when "ad" is built.
    r.t.game().g.SceneToGo = "counted";
    d.waitMs(500 - 2 * platform::kFrameMs);
    EXPECT_EQ(r.t.pf().scenes.current(), "ad");
    d.frames(1);
    EXPECT_EQ(r.t.pf().scenes.current(), "counted");
}

}  // namespace
}  // namespace brimble::shell
