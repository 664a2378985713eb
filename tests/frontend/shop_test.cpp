// The scene "shop": buying karts and levels at the price and one coin short, choosing the kart
// and the levels in use, the lock of kart 9, the tabs, the coin panel, the purchase sound and
// where back and paint lead.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/scenenames.h"
#include "support/testgame.h"

namespace brimble::frontend {
namespace {

using platform::Obj;
using platform::Value;
using Profile = test::TestGame::Profile;

// A Garage opens the shop with the profile values a test needs, such as a balance set exactly to a
// price, and the tests then tap pictures as a player would. After a tap they compare three things
// that must agree: the stored keys, the texts, and the alphas of buttons and level pictures.
// Refused purchases are read from the alert on top, which is answered before going on. Owned and
// in-use values have separate keys for engines and tyres, while nitros use one key for both.
constexpr const char* kBuy = "images/butbuykart.png";
constexpr const char* kUse = "images/butuse.png";
constexpr const char* kSelected = "images/selected.png";
constexpr const char* kPaint = "images/butpaint.png";
constexpr const char* kUpgrade = "images/butupgrade.png";
constexpr const char* kRight = "images/butright.png";
constexpr const char* kLeft = "images/butleft.png";
// The number is part of the tab's picture name that tab() taps. Tab 1 holds the karts and is the
// one open at first.
constexpr int kNitroTab = 2, kEngineTab = 3, kTyreTab = 4;

struct Garage {
    test::TestGame t;
    platform::Driver& d = t.driver();

    // The options shape the game itself, while the profile values are handed over when the shop
    // opens, so the scene is built from them.
    explicit Garage(Profile profile = {}, test::TestGameOptions options = {}) : t(options) {
        t.openScreen(scene::shop, profile);
    }

    Obj pic(const std::string& image) { return d.findByImage(image); }
    // Every picture of that file, in drawing order (the engine tab's before the tyre tab's).
    std::vector<Obj> pics(const std::string& image) {
        std::vector<Obj> found;
        for (Obj o : d.all())
            if (o->image == image) found.push_back(o);
        return found;
    }
    double alpha(const std::string& image) { return pic(image)->alpha; }
    // ASSERT_TRUE needs a function that returns nothing, and a failure leaves only this helper:
    // the test is marked failed but goes on with its next line.
    void tap(const std::string& image) { ASSERT_TRUE(d.tapOn(pic(image))) << image; }
    void tab(int n) { tap("images/shop" + std::to_string(n) + ".png"); }
    // The wait after each tap lets one step finish before the next begins, so the count of taps
    // equals the count of karts moved.
    void step(const char* arrow, int times = 1) {
        for (int i = 0; i < times; ++i) {
            tap(arrow);
            d.waitMs(500);
        }
    }
    double key(const char* k) { return t.game().profileNumber(k, -1); }
    bool owns(int kart) { return t.game().profileBool("Kart" + std::to_string(kart)); }
    Obj text(const std::string& s) { return d.findByText(s); }
    std::string scene() { return t.pf().scenes.current(); }
    // Returns a readable text when no alert is open, so a comparison fails with a clear message
    // and not on a null pointer.
    std::string alertMessage() {
        auto* a = t.pf().alerts.top();
        return a ? a->message : "(no alert)";
    }
    int purchaseSounds() {
        int n = 0;
        for (const auto& call : t.audio().log())
            n += call.op == "play" && call.file == "caching.mp3";
        return n;
    }
};

// Kart 3 costs 9,950.
TEST(Garage, AKartCostsItsWholePriceAndTheExactPriceIsEnough) {
    struct Case {
        double coins;
        bool bought;
    } cases[] = {{9950, true}, {9949, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coins);
        Garage g({{"Coins", c.coins}});
        // A fresh profile opens on kart 1, so two steps right show kart 3.
        g.step(kRight, 2);
        ASSERT_TRUE(g.text("Purchase this Car?\nPrice: 9,950"));
        g.tap(kBuy);
        if (c.bought) {
            EXPECT_EQ(g.key("Coins"), 0);
            EXPECT_TRUE(g.text("0"));
            EXPECT_TRUE(g.owns(3));
            EXPECT_EQ(g.key("CurrentKart"), 3);
            ASSERT_TRUE(g.text("You own this Car"));
            EXPECT_EQ(g.text("You own this Car")->y, 233);
            EXPECT_EQ(g.alpha(kBuy), 0);
            EXPECT_EQ(g.alpha(kSelected), 1);
            EXPECT_EQ(g.alpha(kPaint), 1);
            EXPECT_FALSE(g.t.pf().alerts.visible());
            // Bought means in use: back on it after a step away, the label shows, not use.
            g.step(kLeft);
            g.step(kRight);
            EXPECT_EQ(g.alpha(kSelected), 1);
            EXPECT_EQ(g.alpha(kUse), 0);
        } else {
            auto* a = g.t.pf().alerts.top();
            ASSERT_TRUE(a);
            EXPECT_EQ(a->title, "OOPS! Not Enough Coins");
            EXPECT_EQ(a->message, "OOPS! You do not have enough coins to purchase this Car.");
            EXPECT_EQ(a->buttons, std::vector<std::string>{"Cancel"});
            // Closes the alert by its only button. The checks below then show that the refused
            // purchase left the balance, the ownership, the kart in use and the buy button as they
            // were.
            g.t.pf().alerts.answer(1);
            EXPECT_EQ(g.key("Coins"), 9949);
            EXPECT_FALSE(g.owns(3));
            EXPECT_EQ(g.key("CurrentKart"), 1);
            EXPECT_EQ(g.alpha(kBuy), 1);
            EXPECT_TRUE(g.text("9,949"));
        }
    }
}

TEST(Garage, AFreshProfileCanBuyNoLevel) {
    Garage g;
    EXPECT_EQ(g.alpha(kSelected), 1) << "kart 1 in use";
    struct Case {
        int tab;
        const char* message;
    } cases[] = {
        {kNitroTab, "OOPS! You do not have enough coins to purchase another nitro."},
        {kEngineTab, "OOPS! You do not have enough coins to purchase the next engine."},
        {kTyreTab, "OOPS! You do not have enough coins to purchase the next tyre set."},
    };
    for (const Case& c : cases) {
        // One shop serves the three tabs in turn, so each alert must be answered before the next
        // tab is tapped.
        g.tab(c.tab);
        g.tap(kUpgrade);
        EXPECT_EQ(g.alertMessage(), c.message);
        g.t.pf().alerts.answer(1);
    }
    EXPECT_EQ(g.key("Coins"), 1000);
    // Levels count from 1, so a value of 1 means that nothing has been bought. "Engines" and
    // "Tyress" hold the highest owned level, "Engine" and "Tyres" the one in use.
    for (const char* k : {"Nitro", "Engines", "Engine", "Tyress", "Tyres"})
        EXPECT_EQ(g.key(k), 1) << k;
}

TEST(Garage, ALevelPurchaseTakesItsPriceAndRewordsTheText) {
    // Each balance is the price of level 2 plus 100, for example 10,000 - 9,900 for the engine, so
    // one expected remainder fits the three cases.
    struct Case {
        int tab;
        double coins;  // the price of level 2 and 100
        const char* ownedKey;
        const char* inUseKey;
        const char* before;
        const char* after;
        int levelPictures;  // which circles and markers: 0 engine tab, 1 tyre tab, -1 none
    } cases[] = {
        {kEngineTab, 10000, "Engines", "Engine", "Upgrade to the Orange Engine\nPrice: 9,900",
         "Upgrade to the Purple engine\nPrice: 17,950", 0},
        {kTyreTab, 2600, "Tyress", "Tyres", "Upgrade to the Orange Tyre set\nPrice: 2,500",
         "Upgrade to the Purple tyre set\nPrice: 5,750", 1},
        {kNitroTab, 10050, "Nitro", "Nitro", "Upgrade to 2 nitros per race\nPrice: 9,950",
         "Upgrade to 3 nitros per race\nPrice: 15,950", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ownedKey);
        Garage g({{"Coins", c.coins}});
        // Found before the tab is opened: the contents of the other tabs exist from the start and
        // are merely out of view.
        EXPECT_TRUE(g.text(c.before));
        g.tab(c.tab);
        g.tap(kUpgrade);
        EXPECT_FALSE(g.t.pf().alerts.visible());
        EXPECT_EQ(g.key("Coins"), 100);
        EXPECT_TRUE(g.text("100"));
        EXPECT_EQ(g.key(c.ownedKey), 2);
        // Buying a level also puts it in use. For nitros both names are the same key, so this
        // repeats the check above.
        EXPECT_EQ(g.key(c.inUseKey), 2);
        EXPECT_TRUE(g.text(c.after));
        EXPECT_FALSE(g.text(c.before));
        if (c.levelPictures < 0) {
            std::vector<double> nitros;
            for (Obj o : g.pics("images/nitros.png")) nitros.push_back(o->alpha);
            // Five pictures stand for the five levels: the two owned ones are solid and the rest
            // faded.
            EXPECT_EQ(nitros, (std::vector<double>{1, 1, 0.3, 0.3, 0.3}));
            continue;
        }
        std::vector<double> circles, markers;
        for (int level = 1; level <= 5; ++level) {
            std::string circle = "images/circ" + std::to_string(level) + ".png";
            circles.push_back(g.pics(circle)[c.levelPictures]->alpha);
            // The engine and tyre tabs use the same marker file, five pictures each, with the
            // engine tab's first. The marker of tyre level 3 is therefore at 1 * 5 + 3 - 1 = 7. A
            // change in the drawing order would make this read the wrong tab.
            markers.push_back(g.pics("images/upgrade.png")[c.levelPictures * 5 + level - 1]->alpha);
        }
        EXPECT_EQ(circles, (std::vector<double>{1, 1, 0.3, 0.3, 0.3}));
        // The single visible marker stands at the next level for sale: after buying level 2 it is
        // at level 3.
        EXPECT_EQ(markers, (std::vector<double>{0, 0, 1, 0, 0}));
    }
}

TEST(Garage, AnOwnedLevelIsChosenByItsCircleAndOthersAreNot) {
    Garage g({{"Engines", 2}, {"Engine", 2}});
    g.tab(kEngineTab);
    // Looks the pictures up again on each call, so the same lambda shows the state before and
    // after a tap. The solid icon is the level in use, not the highest owned one.
    auto icons = [&] {
        std::vector<double> a;
        for (Obj o : g.pics("images/engine.png")) a.push_back(o->alpha);
        return a;
    };
    EXPECT_EQ(icons(), (std::vector<double>{0.3, 1, 0.3, 0.3, 0.3}));
    ASSERT_TRUE(g.d.tapOn(g.pics("images/circ1.png")[0]));
    EXPECT_EQ(g.key("Engine"), 1);
    // Choosing a lower level leaves the owned level at 2, so the player can go back up without
    // paying again.
    EXPECT_EQ(g.key("Engines"), 2);
    EXPECT_EQ(icons(), (std::vector<double>{1, 0.3, 0.3, 0.3, 0.3}));
    // Level 3 is not owned, so its circle does nothing; it neither selects nor buys.
    ASSERT_TRUE(g.d.tapOn(g.pics("images/circ3.png")[0]));
    EXPECT_EQ(g.key("Engine"), 1);
    EXPECT_EQ(g.key("Engines"), 2);
    EXPECT_EQ(icons(), (std::vector<double>{1, 0.3, 0.3, 0.3, 0.3}));
}

TEST(Garage, AtLevelFiveTheUpgradeButtonIsSpentAndInert) {
    struct Case {
        Profile profile;
        int tab;
        bool buysTheLast;  // with its exact price: an acting button would then alert
        const char* text;
    } cases[] = {
        {{{"Nitro", 5}, {"Coins", 100000}}, kNitroTab, false, "You have purchased all nitros!"},
        {{{"Engines", 4}, {"Engine", 1}, {"Coins", 45900}},
         kEngineTab,
         true,
         "You have purchased all engines!"},
        {{{"Tyress", 4}, {"Coins", 15450}}, kTyreTab, true, "You have purchased all tyres!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Garage g(c.profile);
        g.tab(c.tab);
        if (c.buysTheLast) {
            g.tap(kUpgrade);
            // The balance matched the price of level 5 exactly. With 0 coins left, a button that
            // still acted would raise the alert checked below.
            EXPECT_EQ(g.key("Coins"), 0);
        }
        EXPECT_TRUE(g.text(c.text));
        EXPECT_EQ(g.alpha(kUpgrade), 0.5);
        double coins = g.key("Coins");
        // The button is only dimmed and can still be tapped, so being inert has to be shown by the
        // missing alert and the unchanged balance.
        g.tap(kUpgrade);
        EXPECT_FALSE(g.t.pf().alerts.visible());
        EXPECT_EQ(g.key("Coins"), coins);
    }
}

TEST(Garage, KartNineOpensWithAWinOnEveryTrack) {
    // Seven wins is one short of unlocking and eight is enough; only "TrackWins8" differs between
    // the two rounds.
    for (int wins : {7, 8}) {
        SCOPED_TRACE(wins);
        bool locked = wins < 8;
        Garage g({{"TrackWins1", true},
                  {"TrackWins2", true},
                  {"TrackWins3", true},
                  {"TrackWins4", true},
                  {"TrackWins5", true},
                  {"TrackWins6", true},
                  {"TrackWins7", true},
                  {"TrackWins8", wins == 8},
                  {"Kart8", true},
                  {"CurrentKart", 8},
                  {"Coins", 200000}});
        std::vector<Obj> karts;
        for (Obj o : g.d.all())
            if (o->kind == platform::Kind::Sprite) karts.push_back(o);
        // An assertion, because karts[8] is used from here on. The index counts from 0, so it is
        // kart 9, which has frame 9 when open and a separate frame 10 while locked.
        ASSERT_EQ(karts.size(), 9u);
        EXPECT_EQ(karts[8]->frame(), locked ? 10 : 9);
        Obj padlock = g.pic("images/padlock.png");
        EXPECT_EQ(padlock.alive(), locked);
        if (locked) {
            EXPECT_EQ(padlock->alpha, 0) << "kart 8 shown";
        }
        // Kart 8 is in use, so the shop opened on it and a single step brings kart 9 to the
        // middle.
        g.step(kRight);
        if (locked) {
            EXPECT_EQ(padlock->alpha, 1);
            EXPECT_EQ(padlock->x, karts[8]->x);
            Obj text =
                g.text("Win a race on every track in single player mode to unlock this Car!");
            ASSERT_TRUE(text);
            EXPECT_EQ(text->y, 255);
            // The buy button is at alpha 0 here, and the balance would cover the 99,000. The tap
            // must still buy nothing, so the lock does not rest on the price.
            g.tap(kBuy);
            EXPECT_FALSE(g.owns(9));
            EXPECT_EQ(g.key("Coins"), 200000);
        } else {
            EXPECT_TRUE(g.text("Purchase this Car?\nPrice: 99,000"));
        }
        EXPECT_EQ(g.alpha(kBuy), locked ? 0 : 1);
        for (const char* hidden : {kUse, kSelected, kPaint})
            EXPECT_EQ(g.alpha(hidden), 0) << hidden;
    }
}

TEST(Garage, UseMakesTheShownOwnedKartTheKartInUse) {
    Garage g;
    // Shown and owned but not in use is the one state in which the use button appears; the
    // selected label takes its place after the tap.
    g.step(kRight);  // kart 2, owned from the start
    EXPECT_EQ(g.alpha(kUse), 1);
    EXPECT_EQ(g.alpha(kSelected), 0);
    g.tap(kUse);
    EXPECT_EQ(g.key("CurrentKart"), 2);
    EXPECT_EQ(g.alpha(kUse), 0);
    EXPECT_EQ(g.alpha(kSelected), 1);
}

TEST(Garage, PaintOpensThePaintShopForTheShownKart) {
    Garage g;
    g.step(kRight);
    g.tap(kPaint);
    g.d.waitMs(400);
    // The paint shop receives the kart on display, 2, although the kart in use on a fresh profile
    // is 1.
    EXPECT_EQ(g.t.game().g.PaintCar, 2);
    EXPECT_EQ(g.scene(), scene::paint);
}

TEST(Garage, ATabSlidesItsContentInAndTheKartButtonsOut) {
    Garage g;
    double x, y;
    g.tab(kNitroTab);
    for (const char* kartOnly : {kBuy, kUse, kSelected, kPaint, kRight, "images/karttext.png"}) {
        // Asks for the position on screen, which is what the 480 wide view shows; it is read
        // straight after the tap, without a wait for the slide.
        g.d.screenPos(g.pic(kartOnly), x, y);
        EXPECT_GT(x, 480) << kartOnly;
    }
    g.d.screenPos(g.pic("images/nitrotext.png"), x, y);
    EXPECT_EQ(x, 313);
    g.d.screenPos(g.pic(kUpgrade), x, y);
    EXPECT_EQ(x, 400);
    g.tab(1);
    g.d.screenPos(g.pic(kUpgrade), x, y);
    EXPECT_GT(x, 480);
    g.d.screenPos(g.pic(kSelected), x, y);
    EXPECT_EQ(x, 400);
    // Switching tabs moves the kart buttons and does not hide them by alpha, so on return they
    // show the same state as before.
    EXPECT_EQ(g.alpha(kSelected), 1) << "the kart buttons keep their alphas";
    EXPECT_EQ(g.alpha(kPaint), 1);
}

TEST(Garage, BackReturnsWhereTheGarageWasOpened) {
    struct Case {
        std::optional<std::string> from;
        bool key;
        const char* to;
    } cases[] = {{scene::raceoptions, false, scene::raceoptions},
                 {scene::multi, true, scene::multi},
                 {scene::menu, false, scene::menu},
                 {std::nullopt, true, scene::menu}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        Garage g;
        // Set after the shop has opened, so the scene has to read it on leaving and not while it
        // is built. Without a value, back leads to the menu.
        g.t.game().g.GoFromShop = c.from;
        if (c.key)
            g.d.press("escape");
        else
            g.tap("images/butbacksmall.png");
        g.d.waitMs(400);
        EXPECT_EQ(g.scene(), c.to);
    }
}

TEST(Garage, TheCoinPanelGroupsDigitsAndKeepsItsCentre) {
    EXPECT_TRUE(Garage({{"Coins", 1234567}}).text("1,234,567"));
    Garage g({{"Coins", 10000}});
    Obj balance = g.text("10,000");
    ASSERT_TRUE(balance);
    // The same text object is followed through a purchase. 10,000 - 9,950 leaves 50, a much
    // shorter text, and its x must not move.
    double centre = balance->x;
    g.step(kRight, 2);
    g.tap(kBuy);  // 9,950
    EXPECT_EQ(balance->text, "50");
    EXPECT_EQ(balance->x, centre);
}

TEST(Garage, ThePurchaseSoundPlaysOnlyWithSoundOn) {
    for (bool soundOn : {true, false}) {
        SCOPED_TRACE(soundOn);
        Garage g({{"SoundOn", soundOn}, {"Coins", 100000}}, {.testSounds = true});
        // Two purchases follow, kart 3 for 9,950 and engine level 2 for 9,900, well within the
        // 100,000. Each plays the sound once, hence 2 with sound on.
        g.step(kRight, 2);
        g.tap(kBuy);
        g.tab(kEngineTab);
        g.tap(kUpgrade);
        EXPECT_EQ(g.purchaseSounds(), soundOn ? 2 : 0);
    }
}

}  // namespace
}  // namespace brimble::frontend
