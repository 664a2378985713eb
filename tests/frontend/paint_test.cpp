// The scene "paint": the arrows' wrap-around, the paint-now button, a repaint at its price and
// one coin short, the purchase sound and the way back to the garage.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "race/painthue.h"
#include "shell/scenenames.h"
#include "support/testgame.h"

namespace brimble::frontend {
namespace {

using platform::Obj;
using platform::Value;
using Profile = test::TestGame::Profile;

constexpr const char* kLeft = "images/butleft.png";
constexpr const char* kRight = "images/butright.png";
constexpr const char* kPaintNow = "images/butpaintnow.png";

struct PaintShop {
    test::TestGame t;
    platform::Driver& d = t.driver();

    // An empty paintCar leaves the choice to the scene. It is set before openScreen so that the
    // scene finds it while it is built.
    PaintShop(std::optional<double> paintCar, Profile profile, test::TestGameOptions options = {})
        : t(options) {
        t.game().g.PaintCar = paintCar;
        t.openScreen(scene::paint, profile);
    }

    // Takes the first sprite in the scene for the kart, so a sprite added in front of it would
    // mislead all the hue checks. Without a sprite the result is empty, and hue() must not be
    // called then.
    Obj kart() {
        for (Obj o : d.all())
            if (o->kind == platform::Kind::Sprite) return o;
        return {};
    }
    // -1 stands for a kart with no hue set, which keeps it apart from a hue of 0.
    double hue() { return kart()->hue.value_or(-1); }
    // The button exists even while hidden, so its alpha is what counts.
    bool paintNowShown() { return d.findByImage(kPaintNow)->alpha == 1; }
    void tap(const char* image, int times = 1) {
        for (int i = 0; i < times; ++i) ASSERT_TRUE(d.tapOn(d.findByImage(image))) << image;
    }
    // A missing key reads as -1, which none of the tests expects as a balance or a job.
    double key(const std::string& k) { return t.game().profileNumber(k, -1); }
};

TEST(PaintShop, ArrowsWrapAroundAndFiveTapsComeBackToTheStoredJob) {
    struct Case {
        const char* arrow;
        // Jobs run from 1 to 5 in a ring: left from 1 gives 5, and right from 5 gives 1. The other
        // two rows are ordinary steps.
        int stored, next;
    } cases[] = {{kLeft, 1, 5}, {kRight, 5, 1}, {kRight, 2, 3}, {kLeft, 4, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.arrow) + " from " + std::to_string(c.stored));
        PaintShop p(1, {{"PaintJob1", c.stored}});
        EXPECT_EQ(p.hue(), race::PaintHue(1, c.stored));
        EXPECT_FALSE(p.paintNowShown());
        p.tap(c.arrow);
        EXPECT_EQ(p.hue(), race::PaintHue(1, c.next));
        EXPECT_TRUE(p.paintNowShown());
        // Four more taps make five, once round the ring: from 2 to the right it goes 3, 4, 5, 1,
        // 2. The button hides again because the job on show is the stored one.
        p.tap(c.arrow, 4);
        EXPECT_EQ(p.hue(), race::PaintHue(1, c.stored));
        EXPECT_FALSE(p.paintNowShown());
        EXPECT_EQ(p.key("PaintJob1"), c.stored) << "the arrows store nothing";
    }
}

TEST(PaintShop, KartFourNeverChangesColourYetARepaintStoresTheJob) {
    PaintShop p(4, {{"PaintJob4", 2}, {"Coins", 5000}});
    EXPECT_EQ(p.kart()->frame(), 4);
    p.tap(kRight);
    // The hue stays 0, yet the button appears, since it goes by the job number: 3 is on show and 2
    // is stored.
    EXPECT_EQ(p.hue(), 0);
    ASSERT_TRUE(p.paintNowShown());
    p.tap(kPaintNow);
    // The price is 1000: 5000 - 1000 = 4000.
    EXPECT_EQ(p.key("Coins"), 4000);
    EXPECT_TRUE(p.d.findByText("4,000"));
    EXPECT_EQ(p.key("PaintJob4"), 3);
    // Job 3 is now both stored and on show, so there is nothing left to buy.
    EXPECT_FALSE(p.paintNowShown());
}

TEST(PaintShop, ARepaintNeedsItsThousandCoins) {
    // The two sides of the limit: exactly 1000 coins are enough and leave 0, while 999 are refused
    // and stay untouched.
    struct Case {
        double coins;
        bool repainted;
    } cases[] = {{1000, true}, {999, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coins);
        PaintShop p(2, {{"PaintJob2", 1}, {"Coins", c.coins}});
        p.tap(kRight);
        p.tap(kPaintNow);
        if (c.repainted) {
            EXPECT_EQ(p.key("Coins"), 0);
            EXPECT_TRUE(p.d.findByText("0"));
            EXPECT_EQ(p.key("PaintJob2"), 2);
            EXPECT_FALSE(p.paintNowShown());
            EXPECT_FALSE(p.t.pf().alerts.visible());
        } else {
            auto* a = p.t.pf().alerts.top();
            ASSERT_TRUE(a);
            EXPECT_EQ(a->title, "OOPS! Not Enough Coins");
            EXPECT_EQ(a->message, "OOPS! You do not have enough coins to repaint this Car.");
            EXPECT_EQ(a->buttons, std::vector<std::string>{"Cancel"});
            // Declining takes the alert away but keeps the chosen colour, so job 2 is still on
            // show and the button with it.
            p.t.pf().alerts.answer(1);
            EXPECT_EQ(p.key("Coins"), 999);
            EXPECT_TRUE(p.d.findByText("999"));
            EXPECT_EQ(p.key("PaintJob2"), 1);
            EXPECT_TRUE(p.paintNowShown());
        }
    }
}

TEST(PaintShop, ThePurchaseSoundPlaysOnlyWithSoundOn) {
    for (bool soundOn : {true, false}) {
        SCOPED_TRACE(soundOn);
        PaintShop p(1, {{"PaintJob1", 1}, {"Coins", 5000}, {"SoundOn", soundOn}},
                    {.testSounds = true});
        // Drops what was played while the scene was built, so the count below starts with the
        // taps.
        p.t.audio().clearLog();
        p.tap(kRight);
        p.tap(kPaintNow);
        // The repaint has to succeed with sound off too; otherwise the silence would prove
        // nothing.
        EXPECT_EQ(p.key("PaintJob1"), 2);
        int plays = 0;
        for (const auto& call : p.t.audio().log())
            plays += call.op == "play" && call.file == "caching.mp3";
        EXPECT_EQ(plays, soundOn ? 1 : 0);
    }
}

TEST(PaintShop, WithoutAKartNamedItPaintsTheKartInUse) {
    // With no kart named, CurrentKart decides, and the job is read from that kart's own key,
    // PaintJob5.
    PaintShop p(std::nullopt, {{"CurrentKart", 5}, {"PaintJob5", 3}});
    EXPECT_EQ(p.kart()->frame(), 5);
    EXPECT_EQ(p.hue(), race::PaintHue(5, 3));
}

TEST(PaintShop, BackReturnsToTheGarageLeavingTheJobAsStored) {
    for (bool key : {false, true}) {
        SCOPED_TRACE(key);
        PaintShop p(1, {{"PaintJob1", 1}});
        // Puts job 2 on show without paying for it, so the last check can tell whether leaving
        // stores it.
        p.tap(kRight);
        if (key)
            p.d.press("escape");
        else
            p.tap("images/butback2.png");
        p.d.waitMs(400);
        EXPECT_EQ(p.t.pf().scenes.current(), scene::shop);
        EXPECT_EQ(p.key("PaintJob1"), 1);
    }
}

}  // namespace
}  // namespace brimble::frontend
