// One whole single-player game from a first launch, through taps on the real screens: the
// menu, a single race on a track over 3 laps driven by the computer player at the player's
// keys, the result screen and its reward, races again until the garage is affordable, an
// upgrade bought and a kart repainted with the coins won, back to the menu; then the profile.
#include <gtest/gtest.h>

#include "race/computerplayer.h"
#include "shell/scenenames.h"
#include "support/testgame.h"

namespace brimble::test {
namespace {

constexpr double kTyres2 = 2500, kRepaint = 1000;

struct Player {
    TestGame t;
    platform::Driver& d = t.driver();

    // Taps the shown picture and lets the screen react (and any cross-fade end).
    void tap(const char* image, double settleMs = 400) {
        platform::Obj o = d.findByImage(image, t.pf().scenes.view());
        ASSERT_TRUE(o.alive()) << image << " not on " << t.pf().scenes.current() << "\n"
                               << d.dump(t.pf().scenes.view());
        d.tapOn(o);
        d.waitMs(settleMs);
    }
    void expectOn(const char* scene) { EXPECT_EQ(t.pf().scenes.current(), scene); }
    double coins() { return t.game().profileNumber("Coins", -1); }

    // From "raceoptions": start, race to the end, and wait on the result screen until the
    // count-up is over.
    void race() {
        tap("images/butstart.png", 0);
        int frames = race::driveRaceToEnd(t.pf(), 30 * 400);
        ASSERT_LT(frames, 30 * 400) << "the race did not end";
        d.waitMs(1000);  // the way-station
        expectOn(scene::raceover);
        d.waitMs(8000);
    }
};

TEST(WholeGame, FromAFirstLaunchThroughARaceTheRewardTheGarageAndAPaintJob) {
    Player p;
    p.t.start();
    p.d.waitMs(1600);  // the menu's entry slide
    p.expectOn(scene::menu);
    ASSERT_EQ(p.coins(), 1000);

    p.tap("images/butsingle.png", 1600);
    p.tap("images/butrace.png");
    p.expectOn(scene::selecttrack);
    EXPECT_EQ(p.t.game().profileNumber("Session"), 1);

    // Track 8 pays the most; the row starts on track 1, where the previous arrow does nothing.
    p.tap("images/butprev.png", 600);
    for (int i = 0; i < 7; ++i) p.tap("images/butnext.png", 600);
    p.tap("images/butcontinuesmall.png");
    p.expectOn(scene::raceoptions);
    EXPECT_EQ(p.t.game().profileNumber("CurrentTrack"), 8);
    p.tap("images/butlaps5.png", 100);  // 5 -> 7
    p.tap("images/butlaps7.png", 100);  // 7 -> 3
    EXPECT_EQ(p.t.game().profileNumber("NumLaps"), 3);

    p.race();
    auto& g = p.t.game().g;
    double first = p.coins();
    EXPECT_GT(first, 1000) << "a first race on a track pays its place and both records";
    EXPECT_TRUE(p.t.game().profileNumber("MyTimesC8") == g.FinalTime);
    EXPECT_EQ(p.t.game().profileNumber("Stats" + std::to_string(int(g.FinalPosition))), 1);

    // Race again until the tyres and a paint job are both affordable.
    for (int races = 1; p.coins() < kTyres2 + kRepaint && races < 6; ++races) {
        double before = p.coins();
        p.tap("images/butraceagain.png");
        p.expectOn(scene::selecttrack);
        p.tap("images/butcontinuesmall.png");
        p.race();
        EXPECT_GT(p.coins(), before);
    }
    ASSERT_GE(p.coins(), kTyres2 + kRepaint);
    double won = p.coins();

    p.tap("images/butmenu.png", 1600);
    p.expectOn(scene::menu);
    p.tap("images/butshop.png");
    p.expectOn(scene::shop);
    p.tap("images/shop4.png", 600);  // tyres
    p.tap("images/butupgrade.png");
    EXPECT_EQ(p.t.game().profileNumber("Tyress"), 2);
    EXPECT_EQ(p.t.game().profileNumber("Tyres"), 2);
    EXPECT_EQ(p.coins(), won - kTyres2);

    p.tap("images/shop1.png", 600);  // karts: kart 1 is shown and owned
    p.tap("images/butpaint.png");
    p.expectOn(scene::paint);
    double job = p.t.game().profileNumber("PaintJob1");
    p.tap("images/butright.png", 100);
    p.tap("images/butpaintnow.png", 100);
    EXPECT_EQ(p.t.game().profileNumber("PaintJob1"), job == 5 ? 1 : job + 1);
    EXPECT_EQ(p.coins(), won - kTyres2 - kRepaint);

    p.tap("images/butback2.png");
    p.expectOn(scene::shop);
    p.tap("images/butbacksmall.png", 1600);
    p.expectOn(scene::menu);

    // What the next launch finds.
    test::TestGame next({.dataDir = p.t.dataDir()});
    auto& profile = next.game().profile();
    EXPECT_EQ(profile.get("Coins")->number(), won - kTyres2 - kRepaint);
    EXPECT_EQ(profile.get("Tyres")->number(), 2);
    EXPECT_EQ(profile.get("NumLaps")->number(), 3);
    EXPECT_EQ(profile.get("CurrentTrack")->number(), 8);
    EXPECT_EQ(profile.get("PaintJob1")->number(), job == 5 ? 1 : job + 1);
    EXPECT_TRUE(profile.get("FastestLap8")->number() < 100000);
}

}  // namespace
}  // namespace brimble::test
