// The scene "raceoptions": best-time labels, the laps and opponents buttons, the kart
// preview, and where Shop, Start and Back lead.
#include <gtest/gtest.h>

#include <string>

#include "frontend/records.h"
#include "race/painthue.h"
#include "shell/scenenames.h"
#include "support/testgame.h"

namespace brimble::frontend {
namespace {

using platform::Obj;

// Each test builds a fresh game in RaceOptions, writes the profile values it depends on, and only
// then calls open(), which sets session and track and enters the scene. From there it acts through
// taps at fixed points or on pictures, and reads back labels by position, button states by alpha
// and stored values from the profile. Checks on where a control leads compare the current scene
// name a few frames after the tap.
constexpr int kSingleRace = 1, kPractice = 2;
// The track number ends the per-track keys used below, such as "MyTimesB3" and "FastestLap3".
// Changing it means changing those keys too, or the stored times no longer belong to the opened
// track.
constexpr int kTrack = 3;
// The order 3, 5, 7 is also the order of the alphas that lapAlphas() returns, and the expected
// vectors rely on it.
const char* const kLaps[] = {"images/butlaps3.png", "images/butlaps5.png", "images/butlaps7.png"};

// The member t must stay declared before d, because d is a reference initialised from t.
struct RaceOptions {
    test::TestGame t;
    platform::Driver& d = t.driver();

    void set(const std::string& key, platform::Value v) { t.game().profile().set(key, v); }
    // Overwrites "Session" and "CurrentTrack", so a test picks the session by argument, not with
    // set() beforehand. The wait gives the scene change time to finish before the first tap or
    // lookup.
    RaceOptions& open(int session = kSingleRace) {
        set("Session", session);
        set("CurrentTrack", kTrack);
        t.game().gotoScene(scene::raceoptions);
        d.waitMs(400);
        return *this;
    }
    RaceOptions() { t.start(); }

    void tapLaps() { d.tap(295, 220); }
    void tapOpponents() { d.tap(405, 220); }
    bool shows(const std::string& text) { return d.findByText(text).alive(); }
    // Finds a text by its exact position, x 100 and the given y, so it works whatever the label
    // says. Without a match it returns a message naming the y, which then appears in the failed
    // comparison.
    std::string label(double y) {
        for (Obj o : d.all())
            if (o->kind == platform::Kind::Text && o->y == y && o->x == 100) return o->text;
        return "(no label at y " + std::to_string(y) + ")";
    }
    std::string bestTime() { return label(287); }
    std::string bestLap() { return label(302); }
    // Alphas of the 3, 5 and 7 laps pictures.
    std::vector<double> lapAlphas() {
        std::vector<double> a;
        for (const char* image : kLaps) a.push_back(d.findByImage(image)->alpha);
        return a;
    }
    std::string current() { return t.pf().scenes.current(); }
};

TEST(RaceOptions, LapsButtonCyclesAndShowsTheBestTimeOfEachCount) {
    RaceOptions r;
    // The letter in the key stands for the lap count: C for 3 laps, B for 5 and A for 7. With 5
    // laps stored, the first label comes from "MyTimesB3": 100.2 seconds is 1 minute and 40.2
    // seconds.
    r.set("NumLaps", 5);
    r.set("MyTimesC3", 61.5);
    r.set("MyTimesB3", 100.2);
    r.set("MyTimesA3", 150);
    r.open();
    EXPECT_EQ(r.bestTime(), "Best Time: 1m 40.2s");
    EXPECT_EQ(r.lapAlphas(), (std::vector<double>{0.01, 1, 0.01}));

    struct Step {
        double laps;
        const char* label;
        std::vector<double> alphas;
    } steps[] = {{7, "Best Time: 2m 30s", {0.01, 0.01, 1}},
                 {3, "Best Time: 1m 1.5s", {1, 0.01, 0.01}},
                 {5, "Best Time: 1m 40.2s", {0.01, 1, 0.01}}};
    // The steps share one open scene and build on each other: 5 goes to 7, 7 wraps to 3, and 3
    // returns to 5.
    for (const Step& s : steps) {
        r.tapLaps();
        EXPECT_EQ(r.bestTime(), s.label);
        EXPECT_EQ(r.lapAlphas(), s.alphas) << s.laps << " laps";
        EXPECT_EQ(r.t.game().profileNumber("NumLaps"), s.laps);
    }
}

TEST(RaceOptions, StoredTimesAboveTheLongestShownOneShowDashes) {
    struct Case {
        double race, lap;
        const char* bestTime;
        const char* bestLap;
    } cases[] = {
        {799, 799, "Best Time: 13m 19s", "Fastest Lap: 13m 19s"},
        {799.1, 799.1, "Best Time: --.-", "Fastest Lap: --.-"},
        {NoRaceTime, NoLapTime, "Best Time: --.-", "Fastest Lap: --.-"},
        {75.3, 20.5, "Best Time: 1m 15.3s", "Fastest Lap: 0m 20.5s"},
    };
    for (const Case& c : cases) {
        RaceOptions r;
        // Five laps selects "MyTimesB3" for the race time. The fastest lap has one key per track,
        // without a letter for the lap count.
        r.set("NumLaps", 5);
        r.set("MyTimesB3", c.race);
        r.set("FastestLap3", c.lap);
        r.open();
        EXPECT_EQ(r.bestTime(), c.bestTime) << c.race;
        EXPECT_EQ(r.bestLap(), c.bestLap) << c.lap;
    }
}

TEST(RaceOptions, ALapCountOutsideThreeFiveSevenShowsNoneAndTheFirstTapSetsThree) {
    RaceOptions r;
    r.set("NumLaps", 4);
    // A 3-lap time is stored from the start, so the dashes come from the lap count 4 having no
    // time of its own, and the tap to 3 laps brings up 1m 1.5s.
    r.set("MyTimesC3", 61.5);
    r.open();
    EXPECT_EQ(r.lapAlphas(), (std::vector<double>{0.01, 0.01, 0.01}));
    EXPECT_EQ(r.bestTime(), "Best Time: --.-");
    r.tapLaps();
    EXPECT_EQ(r.t.game().profileNumber("NumLaps"), 3);
    EXPECT_EQ(r.lapAlphas(), (std::vector<double>{1, 0.01, 0.01}));
    EXPECT_EQ(r.bestTime(), "Best Time: 1m 1.5s");
}

TEST(RaceOptions, OpponentsButtonFlipsAndStoresGhostMode) {
    RaceOptions r;
    r.set("GhostMode", false);
    r.open();
    Obj ghost = r.d.findByImage("images/butghost.png");
    EXPECT_EQ(ghost->alpha, 0.01);
    for (bool now : {true, false}) {
        r.tapOpponents();
        // The second argument is the opposite of the expected value, so a missing key cannot pass
        // as the right answer.
        EXPECT_EQ(r.t.game().profileBool("GhostMode", !now), now);
        EXPECT_EQ(ghost->alpha, now ? 1 : 0.01);
    }
}

TEST(RaceOptions, PracticeHasNoOpponentsButtonAndAPracticeStart) {
    RaceOptions r;
    r.set("GhostMode", true);
    r.open(kPractice);
    // Both opponents pictures still exist in practice but stand at x 1425, far right of the 480
    // wide screen. The tap at their usual place below therefore leaves "GhostMode" true.
    for (const char* image : {"images/butsolid.png", "images/butghost.png"})
        EXPECT_EQ(r.d.findByImage(image)->x, 1425) << image;
    EXPECT_TRUE(r.d.findByImage("images/butstartpractice.png").alive());
    EXPECT_FALSE(r.d.findByImage("images/butstart.png").alive());
    r.tapOpponents();
    EXPECT_TRUE(r.t.game().profileBool("GhostMode"));
    r.d.tapOn(r.d.findByImage("images/butstartpractice.png"));
    r.d.frames(2);
    EXPECT_EQ(r.current(), scene::loadrace);
}

TEST(RaceOptions, ShowsThePlayersKartInItsPaintJob) {
    RaceOptions r;
    r.set("CurrentKart", 6);
    r.set("PaintJob6", 4);
    r.open();
    Obj kart;
    // Keeps the last sprite found, which is the kart as long as no other sprite is drawn after it.
    for (Obj o : r.d.all())
        if (o->kind == platform::Kind::Sprite) kart = o;
    ASSERT_TRUE(kart.alive()) << r.d.dump();
    EXPECT_EQ(kart->frame(), 6);
    EXPECT_EQ(kart->hue, race::PaintHue(6, 4));
    EXPECT_EQ(kart->xScale, 0.25);
    EXPECT_TRUE(r.d.findByImage("images/stats6.png").alive());
}

TEST(RaceOptions, ShopStartAndBackLeadOn) {
    struct Case {
        const char* control;  // a picture, or "escape" for the back key
        const char* scene;
    } cases[] = {{"images/butshop.png", scene::shop},
                 {"images/butstart.png", scene::loadrace},
                 {"images/butbacksmall.png", scene::selecttrack},
                 {"escape", scene::selecttrack}};
    for (const Case& c : cases) {
        RaceOptions r;
        r.open();
        if (std::string(c.control) == "escape")
            r.d.press("escape");
        else
            r.d.tapOn(r.d.findByImage(c.control));
        r.d.frames(2);
        EXPECT_EQ(r.current(), c.scene) << c.control;
    }
    RaceOptions r;
    r.open();
    r.d.tapOn(r.d.findByImage("images/butshop.png"));
    // The scene leaves its own name for the shop, whose back button uses this value to choose
    // where to return.
    EXPECT_EQ(r.t.game().g.GoFromShop, scene::raceoptions);
}

}  // namespace
}  // namespace brimble::frontend
