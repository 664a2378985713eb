// The profile as the game reads it: a number outside its key's range, a fraction where a whole
// number is meant, or no number at all reads as the key's default, so no screen and no race
// turns it into a kart, track, paint job or level that does not exist. A profile flooded with
// keys the game does not know keeps only a bounded number of them, and the temp files of a run
// that was killed mid-write are gone at the next start.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "shell/profile.h"
#include "shell/scenenames.h"
#include "shell/startup.h"
#include "support/testgame.h"

namespace brimble::shell {
namespace {

using platform::Value;
namespace fs = std::filesystem;

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A launch of the game on a profile written by the test.
struct Launch {
    test::TempDir dir;
    std::unique_ptr<test::TestGame> t;

    void prepare(const std::map<std::string, Value>& stored) {
        platform::SaveStore store(dir.path());
        auto& box = store.open("scores");
        for (auto& [k, v] : stored) box.set(k, v);
        ASSERT_TRUE(box.save());
    }
    test::TestGame& launch() {
        t.reset();
        t = std::make_unique<test::TestGame>(test::TestGameOptions{.dataDir = dir.path()});
        t->start();
        return *t;
    }
    // Runs frames until the scene is on show; false when it never comes.
    bool reach(const std::string& scene, int frames) {
        for (int i = 0; i < frames && t->pf().scenes.current() != scene; ++i) t->driver().frames(1);
        return t->pf().scenes.current() == scene;
    }
};

const Value kBadValues[] = {1e300, -1e300, -1, 3.5, 0.5, "text", "", "1e300", true};

// What the game reads for each numeric key when its value is unusable: what it reads when the
// key is missing.
struct Expected {
    std::string key;
    double value;
};
std::vector<Expected> numericKeys() {
    std::vector<Expected> keys = {{"CurrentKart", 1},  {"CurrentTrack", 1}, {"Session", 1},
                                  {"Nitro", 1},        {"Engine", 1},       {"Tyres", 1},
                                  {"Engines", 1},      {"Tyress", 1},       {"NumLaps", 5},
                                  {"NumLapsMulti", 5}, {"Coins", 0},        {"UserID", 0},
                                  {"StatsMulti1", 0},  {"StatsMulti2", 0}};
    for (int k = 1; k <= 9; ++k) keys.push_back({"PaintJob" + std::to_string(k), 1});
    for (int p = 1; p <= 4; ++p) keys.push_back({"Stats" + std::to_string(p), 0});
    for (int t = 1; t <= 8; ++t) {
        std::string n = std::to_string(t);
        keys.push_back({"FastestLap" + n, 100000});
        for (const char* fam :
             {"MyTimesC", "MyTimesB", "MyTimesA", "OnlineTimesC", "OnlineTimesB", "OnlineTimesA"})
            keys.push_back({fam + n, 1000000});
    }
    return keys;
}

TEST(ProfileNumbers, EveryNumericKeyReadsAnUnusableValueAsItsDefault) {
    test::TestGame t;
    t.start();
    auto& box = t.game().profile();
    for (const Expected& e : numericKeys()) {
        SCOPED_TRACE(e.key);
        box.erase(e.key);
        EXPECT_EQ(t.game().profileNumber(e.key), e.value) << "missing";
        for (const Value& bad : kBadValues) {
            // A time may have a fraction: only the whole-number keys refuse 3.5 and 0.5.
            bool time = e.key.find("Time") != std::string::npos ||
                        e.key.find("FastestLap") != std::string::npos;
            if (time && bad.isNumber() && bad.number() >= 0 && bad.number() < 100000) continue;
            box.set(e.key, bad);
            EXPECT_EQ(t.game().profileNumber(e.key), e.value);
            EXPECT_EQ(*box.get(e.key), bad) << "what is stored stays as it is";
        }
        box.set(e.key, std::numeric_limits<double>::quiet_NaN());
        EXPECT_EQ(t.game().profileNumber(e.key), e.value) << "NaN";
        box.set(e.key, std::numeric_limits<double>::infinity());
        EXPECT_EQ(t.game().profileNumber(e.key), e.value) << "infinity";
    }
}

TEST(ProfileNumbers, ValuesInsideTheirRangeAreReadAsStored) {
    struct Case {
        const char* key;
        Value stored;
        double read;
    } cases[] = {
        {"CurrentKart", 9, 9},
        {"CurrentKart", "4", 4},  // a numeric text reads as its number
        {"CurrentKart", 10, 1},
        {"CurrentKart", 0, 1},
        {"CurrentTrack", 8, 8},
        {"CurrentTrack", 9, 1},
        {"Session", 4, 4},
        {"Session", 5, 1},
        {"PaintJob9", 5, 5},
        {"PaintJob9", 6, 1},
        {"Nitro", 5, 5},
        {"Engine", 2, 2},
        {"NumLaps", 3, 3},
        {"NumLaps", 7, 7},
        {"NumLaps", 4, 4},
        {"NumLapsMulti", 6, 6},  // shown as no count chosen
        {"NumLaps", 0, 5},
        {"NumLapsMulti", 100, 5},
        {"Coins", 0, 0},
        {"Coins", 123456789012.0, 123456789012},
        {"Coins", 10.5, 0},
        {"FastestLap3", 61.3, 61.3},
        {"FastestLap3", 0, 0},
        {"FastestLap3", 100000, 100000},
        {"FastestLap3", 100001, 100000},
        {"MyTimesA8", 180.7, 180.7},
        {"MyTimesA8", -3, 1000000},
    };
    test::TestGame t;
    t.start();
    for (const Case& c : cases) {
        t.game().profile().set(c.key, c.stored);
        EXPECT_EQ(t.game().profileNumber(c.key), c.read) << c.key;
    }
    // A reader that asks for its own fallback gets it for an unusable value too.
    t.game().profile().set("CurrentKart", 1e300);
    EXPECT_EQ(t.game().profileNumber("CurrentKart", -1), -1);
}

TEST(ProfileNumbers, EveryFirstStartValueLiesInsideItsKeysRange) {
    test::TestGame t;
    t.start();
    int numeric = 0;
    for (const auto& [key, value] : t.game().profile().values()) {
        if (!value.isNumber()) continue;
        ++numeric;
        const ProfileNumberRule* rule = profileNumberRule(key);
        ASSERT_NE(rule, nullptr) << key << " has no reading rule";
        EXPECT_EQ(t.game().profileNumber(key), value.number()) << key;
    }
    EXPECT_EQ(numeric, static_cast<int>(numericKeys().size()));
}

// One bad kind at a time on every numeric key: the game starts, shows its menu and every
// screen that reads the profile, and the race is built from the defaults. (The sanitizer build
// stops at any float-to-int cast that a value beyond the int range would still reach.)
TEST(ProfileNumbers, AProfileOfUnusableValuesStillReachesTheMenuTheScreensAndARace) {
    for (const Value& bad : kBadValues) {
        SCOPED_TRACE(bad.isText() ? "text " + bad.text() : bad.isBool() ? "true" : "number");
        Launch l;
        std::map<std::string, Value> stored = {{"Kart1", true}};
        for (const Expected& e : numericKeys()) stored[e.key] = bad;
        l.prepare(stored);
        auto& t = l.launch();
        ASSERT_TRUE(l.reach("menu", 60));
        EXPECT_EQ(t.game().profileNumber("CurrentKart"), 1);
        EXPECT_EQ(t.game().playMode(), SingleRace);
        for (const char* screen : {scene::selecttrack, scene::raceoptions, scene::shop,
                                   scene::paint, scene::info, scene::multi, scene::selecttrack2}) {
            t.game().gotoScene(screen);
            EXPECT_TRUE(l.reach(screen, 120)) << screen;
            t.driver().waitMs(1000);
        }

        t.game().gotoScene("loadrace");
        ASSERT_TRUE(l.reach("game", 600)) << t.driver().dump();
        t.driver().waitMs(10000);  // past the lights and into the race
        EXPECT_EQ(t.pf().scenes.current(), "game");
        // The engine and tyre levels in use show as level 1, and one nitro.
        int levelOne = 0;
        for (platform::Obj o : t.driver().all())
            if (o->image.rfind("images/circ", 0) == 0) {
                EXPECT_EQ(o->image, "images/circ1.png");
                ++levelOne;
            }
        EXPECT_EQ(levelOne, 2);
        // The nitro count is the one text beside the nitro indicator.
        platform::Obj indicator = t.driver().findByImage("images/nitro.png");
        ASSERT_TRUE(indicator);
        std::vector<std::string> besideIt;
        for (platform::Obj o : t.driver().all())
            if (o->kind == platform::Kind::Text && std::abs(o->x - indicator->x) < 10 &&
                std::abs(o->y - indicator->y) < 10)
                besideIt.push_back(o->text);
        EXPECT_EQ(besideIt, std::vector<std::string>{"1"});
        EXPECT_EQ(*t.game().profile().get("Nitro"), bad) << "the stored value is left alone";
        t.game().gotoScene(scene::raceover);  // the results, as after the race
        EXPECT_TRUE(l.reach(scene::raceover, 120));
        t.driver().waitMs(3000);
    }
}

TEST(ProfileFlood, UnknownKeysBeyondTheLimitAreDroppedAndKnownOnesKept) {
    Launch l;
    {
        // Written by hand: the keys of a flood, and the player's own keys among them.
        std::ofstream out(l.dir.path() / "scores.json", std::ios::binary);
        out << "{\"Coins\": 4321, \"CurrentKart\": 3, \"Kart1\": true, \"UserID\": 8, "
               "\"UserName\": \"Zed\"";
        for (int i = 0; i < 5000; ++i) out << ", \"Junk" << i << "\": " << i;
        out << ", \"SoundOn\": false}";
    }
    testing::internal::CaptureStderr();
    auto& t = l.launch();
    std::string err = testing::internal::GetCapturedStderr();
    auto& box = t.game().profile();
    EXPECT_EQ(*box.get("Coins"), Value(4321));
    EXPECT_EQ(*box.get("CurrentKart"), Value(3));
    EXPECT_EQ(*box.get("UserName"), Value("Zed"));
    EXPECT_EQ(*box.get("SoundOn"), Value(false)) << "a known key after the flood is kept";
    size_t unknown = 0;
    for (const auto& [key, value] : box.values()) unknown += knownProfileKey(key) ? 0 : 1;
    EXPECT_EQ(unknown, kMaxUnknownProfileKeys);
    EXPECT_NE(err.find("4000 keys the game does not know"), std::string::npos) << err;
    EXPECT_LT(err.size(), 300u);

    // Start-up's save wrote the bounded box: the next start reads it whole and says nothing.
    EXPECT_LT(fs::file_size(l.dir.path() / "scores.json"), 60000u);
    const size_t kept = box.values().size();
    testing::internal::CaptureStderr();
    l.launch();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(l.t->game().profile().values().size(), kept);
}

TEST(ProfileFlood, AFewHugeUnknownValuesAreBoundByTheirSize) {
    Launch l;
    const std::string big(kMaxUnknownProfileBytes / 2, 'x');
    l.prepare({{"Coins", 5}, {"Note1", big}, {"Note2", big}, {"Note3", big}, {"Small", 1}});
    testing::internal::CaptureStderr();
    auto& t = l.launch();
    std::string err = testing::internal::GetCapturedStderr();
    auto& box = t.game().profile();
    EXPECT_EQ(*box.get("Coins"), Value(5));
    EXPECT_TRUE(box.has("Note1"));
    EXPECT_FALSE(box.has("Note2")) << "a second half-mebibyte text is over the size";
    EXPECT_FALSE(box.has("Note3"));
    EXPECT_TRUE(box.has("Small")) << "what still fits is kept";
    EXPECT_NE(err.find("2 keys the game does not know"), std::string::npos) << err;
}

TEST(StaleTemps, ARunKilledMidWriteLeavesNoTempFileAtTheNextStart) {
    Launch l;
    l.prepare({{"Coins", 77}});
    std::ofstream(l.dir.path() / "data.txt", std::ios::binary) << "1,2,270,3,/";
    std::ofstream(l.dir.path() / "scores.json.tmp", std::ios::binary) << "{\"Coins\": 1";
    std::ofstream(l.dir.path() / "data.txt.tmp", std::ios::binary) << "4,5,";
    auto& t = l.launch();
    EXPECT_FALSE(fs::exists(l.dir.path() / "scores.json.tmp"));
    EXPECT_FALSE(fs::exists(l.dir.path() / "data.txt.tmp"));
    EXPECT_EQ(*t.game().profile().get("Coins"), Value(77));
    EXPECT_EQ(readFile(l.dir.path() / "data.txt"), "1,2,270,3,/") << "the last whole race stays";
}

TEST(StaleTemps, EveryBoxRemovesItsOwnTempFileWhenItOpens) {
    test::TempDir dir;
    std::ofstream(dir.path() / "other.json.tmp") << "{";
    platform::SaveStore store(dir.path());
    store.open("other");
    EXPECT_FALSE(fs::exists(dir.path() / "other.json.tmp"));
}

}  // namespace
}  // namespace brimble::shell
