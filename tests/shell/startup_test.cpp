// Start-up: the profile's defaults by trigger key, one save per launch, the globals, the
// sounds, and the move to the menu.
#include <gtest/gtest.h>

#include <fstream>

#include "shell/startup.h"
#include "support/testgame.h"

namespace brimble::shell {
namespace {

using platform::Value;

// A launch on a profile prepared by the test (nothing stored: a first launch).
struct Launch {
    test::TempDir dir;
    std::unique_ptr<test::TestGame> t;

    // Writes the profile through a store of its own, which is gone when this returns, so the game
    // started later reads these values from the file. Call it before launch().
    void prepare(const std::map<std::string, Value>& stored) {
        platform::SaveStore store(dir.path());
        auto& box = store.open("scores");
        for (auto& [k, v] : stored) box.set(k, v);
        box.save();
    }
    // The old game is destroyed before the new one opens the same directory, so a second call acts
    // as a later start on the files the first one left. References taken from the earlier game
    // dangle from then on.
    test::TestGame& launch(uint64_t seed = 99) {
        t.reset();
        t = std::make_unique<test::TestGame>(
            test::TestGameOptions{.seed = seed, .dataDir = dir.path()});
        t->start();
        return *t;
    }
    // Gives an empty optional for a key that is not stored, which is how the tests tell an absent
    // key from one holding false or 0. Needs a launch first.
    std::optional<Value> key(const std::string& k) { return t->game().profile().get(k); }
};

TEST(FirstLaunch, WritesEveryRowSavesOnceAndMovesToTheMenu) {
    Launch l;
    auto& t = l.launch();
    auto& box = t.game().profile();
    EXPECT_EQ(box.saveCount(), 1);
    EXPECT_EQ(t.pf().scenes.current(), "menu");

    // Samples the rows, often by their first and last keys. The paint jobs are left out because
    // their values depend on the seed; they are checked by range below.
    struct Expect {
        const char* key;
        Value value;
    } fixed[] = {{"SuperKart", false},
                 {"FastestLap1", 100000},
                 {"FastestLap8", 100000},
                 {"Stats1", 0},
                 {"Stats4", 0},
                 {"StatsMulti1", 0},
                 {"StatsMulti2", 0},
                 {"MyTimesC1", 1000000},
                 {"MyTimesA8", 1000000},
                 {"OnlineTimesB5", 1000000},
                 {"TrackWins3", false},
                 {"Engines", 1},
                 {"Tyress", 1},
                 {"SoundOn", true},
                 {"VibeOn", true},
                 {"Coins", 1000},
                 {"Nitro", 1},
                 {"Tyres", 1},
                 {"Engine", 1},
                 {"Session", 1},
                 {"CurrentTrack", 1},
                 {"GhostMode", false},
                 {"GhostModeMulti", true},
                 {"NumLaps", 5},
                 {"NumLapsMulti", 5},
                 {"UserID", 0},
                 {"UserName", ""},
                 {"Kart1", true},
                 {"Kart2", true},
                 {"Kart3", false},
                 {"Kart9", false},
                 {"CurrentKart", 1},
                 {"TrackWin8", false}};
    for (const Expect& e : fixed) {
        auto v = box.get(e.key);
        ASSERT_TRUE(v) << e.key;
        EXPECT_EQ(*v, e.value) << e.key;
    }
    for (int k = 1; k <= 9; ++k) {
        auto v = box.get("PaintJob" + std::to_string(k));
        ASSERT_TRUE(v && v->isNumber());
        EXPECT_GE(v->number(), 1);
        EXPECT_LE(v->number(), 5);
        // The cast drops a fraction, so 3 equals itself, while 3.5 would be compared with 3 and
        // fail.
        EXPECT_EQ(v->number(), static_cast<int>(v->number()));
    }
    size_t expectedKeys = 0;
    for (const auto& row : profileRows()) expectedKeys += row.keys.size();
    // Equal sizes show that start-up stored no key beyond those listed in the rows.
    EXPECT_EQ(box.values().size(), expectedKeys);
    // The terms add up to 114. The 48 is eight tracks in six families of times, so a key added to
    // or removed from a row has to be reflected here.
    EXPECT_EQ(expectedKeys, 1u + 9 + 8 + 4 + 2 + 48 + 8 + 14 + 2 + 10 + 8);
}

TEST(FirstLaunch, PaintJobsFollowTheSeedAndAreNotAllTheSame) {
    std::set<std::vector<double>> draws;
    // Four launches with seed 1 used twice: the set ends with three entries only if both draws of
    // seed 1 are equal and the other two differ. Each round needs a fresh directory, since stored
    // paint jobs would be kept.
    for (uint64_t seed : {1u, 2u, 3u, 1u}) {
        Launch l;
        l.launch(seed);
        std::vector<double> jobs;
        for (int k = 1; k <= 9; ++k)
            jobs.push_back(l.key("PaintJob" + std::to_string(k))->number());
        draws.insert(jobs);
    }
    EXPECT_EQ(draws.size(), 3u) << "the same seed draws the same paint jobs, others differ";
}

TEST(SecondLaunch, WritesNothingKeepsThePaintJobsAndStillSavesOnce) {
    Launch l;
    l.launch(5);
    // A copy, because the next launch destroys the game that owns this box. The second seed
    // differs so that newly drawn paint jobs would show up as a change.
    auto first = l.t->game().profile().values();
    l.launch(6);
    EXPECT_EQ(l.t->game().profile().values(), first);
    // The count belongs to the new game's box and starts again at zero, so 1 here is the second
    // launch's own save.
    EXPECT_EQ(l.t->game().profile().saveCount(), 1);
}

TEST(Triggers, APresentTriggerKeepsItsRowWhateverItHolds) {
    Launch l;
    // The stored values differ from the defaults, so an overwrite would be seen: SoundOn would
    // turn true and Coins would become 1000. Stats1 and Stats4 are stored without StatsMulti1 on
    // purpose.
    l.prepare({{"SoundOn", false},
               {"Coins", 0},
               {"Stats1", 7},
               {"Stats4", 2},
               {"MyTimesC1", 55.5},
               {"UserID", 123},
               {"Kart1", true},
               {"NumLaps", "weird"}});
    l.launch();
    EXPECT_EQ(*l.key("SoundOn"), Value(false)) << "a stored false counts as present";
    EXPECT_EQ(*l.key("Coins"), Value(0)) << "a stored 0 counts as present";
    EXPECT_EQ(*l.key("NumLaps"), Value("weird")) << "a value of another kind is kept as it is";
    // The finishing counts hang on StatsMulti1, which was missing: they are reset.
    EXPECT_EQ(*l.key("Stats1"), Value(0));
    EXPECT_EQ(*l.key("Stats4"), Value(0));
    EXPECT_EQ(*l.key("StatsMulti2"), Value(0));
    // Rows whose trigger is present are never completed.
    EXPECT_EQ(*l.key("MyTimesC1"), Value(55.5));
    // MyTimesC1 alone decides for the whole block of times, the online ones included. In the same
    // way UserID decides for UserName, and Kart1 for the other karts and CurrentKart.
    EXPECT_FALSE(l.key("MyTimesA5"));
    EXPECT_FALSE(l.key("OnlineTimesC1"));
    EXPECT_FALSE(l.key("UserName"));
    EXPECT_FALSE(l.key("CurrentKart"));
    EXPECT_FALSE(l.key("Kart2"));
    // Rows with a missing trigger are written as on a first launch.
    EXPECT_EQ(*l.key("VibeOn"), Value(true));
    EXPECT_EQ(*l.key("FastestLap3"), Value(100000));
}

TEST(Triggers, CurrentKartPresentWithKart1KeepsItsValue) {
    Launch l;
    // 7 is not the default of 1, so a rewritten row would be noticed.
    l.prepare({{"Kart1", true}, {"CurrentKart", 7}});
    l.launch();
    EXPECT_EQ(*l.key("CurrentKart"), Value(7));
}

TEST(StartUp, SetsTheGlobalsAndLoadsTheNineSoundsInOrder) {
    test::TempDir assets;
    // Two of the nine exist; the rest are missing and must not stop start-up.
    for (const char* f : {"engine.wav", "music.wav"}) std::ofstream(assets.path() / f) << "x";
    // start() is not called here, so the globals can be given wrong values first and startUp() has
    // to replace each of them.
    test::TestGame t({.assetDir = assets.path()});
    t.game().g.WriteFile = true;
    t.game().g.SceneToGo = "raceover";
    t.game().g.backFunc.set(0, [] {});
    shell::startUp(t.game());
    EXPECT_FALSE(t.game().g.WriteFile);
    EXPECT_EQ(t.game().g.SceneToGo, "menu");
    EXPECT_FALSE(t.game().g.backFunc) << "no back action until the menu is built";
    EXPECT_TRUE(t.pf().device.statusBarHidden());
    EXPECT_TRUE(t.pf().device.multitouch());
    std::vector<std::string> loads;
    // Other audio calls in the log are skipped. A load is logged even when its file is missing, so
    // all nine names are expected although only two files exist.
    for (const auto& c : t.audio().log())
        if (c.op == "load" || c.op == "loadStream") loads.push_back(c.op + " " + c.file);
    EXPECT_EQ(loads, (std::vector<std::string>{
                         "load engine.wav", "load enginestart.mp3", "loadStream music.wav",
                         "load skid.mp3", "load crash.mp3", "load highbeep.mp3", "load lowbeep.mp3",
                         "load beep.mp3", "load caching.mp3"}));
    // The menu is built in this frame, not inside startUp(), which is why the back action was
    // still empty above.
    t.driver().frames(1);
    EXPECT_TRUE(t.game().g.backFunc) << "the menu sets its back action when built";
}

}  // namespace
}  // namespace brimble::shell
