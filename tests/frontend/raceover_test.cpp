// The result screen of a single race and of a practice run: the records, finish counts and
// track wins it keeps, the coins it pays and counts up, the times it shows, the upload offer
// and the ways out. Each case sets the race's result and the profile, then builds the screen.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "frontend/records.h"
#include "shell/scenenames.h"
#include "support/screens.h"
#include "support/testgame.h"

namespace brimble::frontend {
namespace {

using platform::Obj;

// Each test describes a finished race in a Race, and the RaceOver constructor turns it into
// profile records and shared game state before it opens the result scene. Building the screen
// settles records and coins at once, while the reward lines and the coin panel catch up over the
// following seconds. Tests therefore check stored values right after construction and step frames
// or wait for what is animated. Lookups are limited to the screen's own group, and sound checks
// count entries in the audio log.
constexpr double kStartCoins = 1000;  // the first-start balance

// A finished race as the race scene hands it over, and the player's records before it.
struct Race {
    // The defaults are a won 3-lap single race on track 1 that beats both empty records, so a case
    // names only what differs. Designated initialisers must follow the declaration order, so
    // moving a field breaks the cases that name it.
    double session = 1, track = 1, laps = 3, place = 1;
    double finalTime = 100, bestLap = 30;
    double myTime = NoRaceTime, fastestLap = NoLapTime;  // the stored records of the race's slot
    double onlineTime = NoRaceTime;                      // the uploaded time of the slot
    bool writeFile = false;
    bool soundOn = true;
    double userId = 0;
};

struct RaceOver {
    test::TestGame t;
    platform::Driver& d = t.driver();

    // Tests that count entries in the audio log pass sounds as true. The profile and the shared
    // state have to be complete before gotoScene, because the screen works out its results while
    // it is being built.
    explicit RaceOver(const Race& r, bool sounds = false)
        : t(test::TestGameOptions{.testSounds = sounds}) {
        t.start();
        auto& p = t.game().profile();
        // The keys need a whole number: std::to_string on the double 1 would give "1.000000" and
        // the key would not match.
        const int track = static_cast<int>(r.track);
        p.set("Session", r.session);
        p.set("CurrentTrack", r.track);
        p.set("NumLaps", r.laps);
        p.set("SoundOn", r.soundOn);
        p.set("UserID", r.userId);
        p.set("FastestLap" + std::to_string(track), r.fastestLap);
        // timeKey yields a key only where the lap count has a slot, for example "MyTimesB3" for 5
        // laps on track 3. Without one, no record is written.
        if (auto key = timeKey("MyTimes", r.laps, track)) p.set(*key, r.myTime);
        if (auto key = timeKey("OnlineTimes", r.laps, track)) p.set(*key, r.onlineTime);
        auto& g = t.game().g;
        g.FinalTime = r.finalTime;
        g.BestLap = r.bestLap;
        g.FinalPosition = r.place;
        g.WriteFile = r.writeFile;
        // Both flags are cleared first, so a true value afterwards was set by the result screen.
        g.NewRecord = false;
        g.NewFastestLap = false;
        t.pf().audio->stop(0);  // as the race leaves it
        // Cleared after the stop above, so the log counts only what happens from the result screen
        // on.
        t.audio().clearLog();
        t.game().gotoScene(scene::raceover);
        d.frames(1);  // the frame that builds it
        Obj view = t.pf().scenes.view();
        // The newest child of the view is the result screen's group. It exists only after the
        // frame above, and it is kept so that later lookups ignore objects outside it.
        screen = Obj(view.display(), view->children.back());
    }

    Obj screen;  // the result screen's group
    Obj text(const std::string& s) { return d.findByText(s, screen); }
    Obj image(const std::string& s) { return d.findByImage(s, screen); }
    // The fallback -1 tells a missing key apart from a stored 0.
    double number(const std::string& key) { return t.game().profileNumber(key, -1); }
    // As the next launch reads them.
    double savedNumber(const std::string& key) {
        // Opens the save file afresh instead of asking the running profile, so a value that was
        // set but never written to disk fails the check.
        auto v = platform::SaveBox(t.dataDir() / "scores.json", "scores").get(key);
        return v ? v->numberOr(-1) : -1;
    }
    // A missing key and a value that is not a boolean both count as false.
    bool savedFlag(const std::string& key) {
        auto v = platform::SaveBox(t.dataDir() / "scores.json", "scores").get(key);
        return v && v->isBool() && v->boolean();
    }
    std::vector<Obj> rewardLines() { return test::rewardLines(d, screen); }
    std::string balanceText() { return test::balanceText(d, screen); }
    // An empty file name matches any entry, which suits "stop", where only the channel matters.
    // The channel must match in each case.
    int count(const std::string& op, const std::string& file, int channel) {
        int n = 0;
        for (const auto& c : t.audio().log())
            if (c.op == op && (file.empty() || c.file == file) && c.channel == channel) ++n;
        return n;
    }
};

struct Line {
    std::string text;
    double y;
};

// The total is the reward alone, without the starting balance of 1,000.
struct RewardCase {
    const char* name;
    Race race;
    std::vector<Line> lines;
    double total;
};

TEST(RaceOver, TheRewardLinesFillFromTheTopAndTheCoinsAreStoredAtBuild) {
    // Lines without a bonus leave no gap: rows start at y 120 and follow 15 apart, with the total
    // directly under the last one. The second case adds 1100 + 250 + 250 + 250 = 1850. In the
    // third, 100 seconds misses the stored 90 but the lap of 30 beats 31, so only the lap bonus is
    // paid. The last case shows that equalling a record earns nothing.
    const RewardCase cases[] = {
        {"3 laps, 1st on track 1, no record",
         {.track = 1, .laps = 3, .finalTime = 100, .bestLap = 30, .myTime = 99, .fastestLap = 29},
         {{"1st Position: 750", 120}, {"Total: 750", 135}},
         750},
        {"7 laps, 1st on track 8, the first race there",
         {.track = 8, .laps = 7},
         {{"1st Position: 1100", 120},
          {"7 Lap Bonus: 250", 135},
          {"New Record Time Bonus: 250", 150},
          {"New Best Lap Bonus: 250", 165},
          {"Total: 1850", 180}},
         1850},
        {"5 laps, 3rd on track 4, a new best lap only",
         {.track = 4, .laps = 5, .place = 3, .myTime = 90, .fastestLap = 31},
         {{"3rd Position: 350", 120},
          {"5 Lap Bonus: 100", 135},
          {"New Best Lap Bonus: 250", 150},
          {"Total: 700", 165}},
         700},
        {"3 laps, 4th on track 2, equal to both records",
         {.track = 2, .laps = 3, .place = 4, .myTime = 100, .fastestLap = 30},
         {{"4th Position: 100", 120}, {"Total: 100", 135}},
         100},
    };
    for (const RewardCase& c : cases) {
        SCOPED_TRACE(c.name);
        RaceOver s(c.race);
        auto lines = s.rewardLines();
        // An assertion, because the loop below indexes both lists by the same number.
        ASSERT_EQ(lines.size(), c.lines.size()) << s.d.dump(s.screen);
        for (size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(lines[i]->text, c.lines[i].text);
            EXPECT_EQ(lines[i]->y, c.lines[i].y) << c.lines[i].text;
            // The lines exist with their final texts and rows from the build on, but stay
            // transparent until their slide begins.
            EXPECT_EQ(lines[i]->alpha, 0) << c.lines[i].text;
        }
        EXPECT_EQ(lines.back()->fontSize, 13);
        // The whole reward is in the profile and on disk before any line appears, so leaving early
        // cannot lose coins. Only the panel still shows the old balance.
        EXPECT_EQ(s.number("Coins"), kStartCoins + c.total);
        EXPECT_EQ(s.savedNumber("Coins"), kStartCoins + c.total);
        EXPECT_EQ(s.balanceText(), "1,000") << "the panel starts from the old balance";
        const std::string stats = "Stats" + std::to_string(int(c.race.place));
        EXPECT_EQ(s.savedNumber(stats), 1);
        const std::string win = "TrackWins" + std::to_string(int(c.race.track));
        // A win is stored for first place only; for other places the absent flag reads as false.
        EXPECT_EQ(s.savedFlag(win), c.race.place == 1);
    }
}

TEST(RaceOver, EachLineSlidesInHalfASecondAfterTheOneAboveAndTheTotalLast) {
    // A first visit to track 8 over 7 laps earns each bonus, which gives the longest list: four
    // rewards and the total.
    RaceOver s({.track = 8, .laps = 7});
    auto lines = s.rewardLines();
    ASSERT_EQ(lines.size(), 5u);
    constexpr int kHalfSecond = 15;                        // frames
    std::vector<std::vector<double>> alpha(lines.size());  // per line, frame by frame
    // The 90 frames reach past the start of the fifth line, which is due at frame 75.
    for (int frame = 1; frame <= 6 * kHalfSecond; ++frame) {
        s.d.frames(1);
        for (size_t i = 0; i < lines.size(); ++i) alpha[i].push_back(lines[i]->alpha);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]->text);
        // Entry k of a line's list is its alpha after k + 1 frames. For the first line start is
        // 15, so entry 12 must still be 0 and entry 16 above 0. The entries in between are left
        // unchecked, which allows a small shift in the exact start.
        const int start = kHalfSecond * int(i + 1);  // frames after the build
        EXPECT_EQ(alpha[i][start - 3], 0) << "still waiting 100 ms before its start";
        EXPECT_GT(alpha[i][start + 1], 0) << "moving 100 ms after its start";
    }
    s.d.waitMs(1000);
    for (Obj line : lines) {
        EXPECT_EQ(line->alpha, 1);
        EXPECT_EQ(line->x, 350);
    }
}

TEST(RaceOver, TheTotalCountsUpOntoThePanelFromTheFrameItArrives) {
    // The better stored records remove both bonuses, so the list is just the prize and the total,
    // and the amount is a round 750.
    RaceOver s({.track = 1, .laps = 3, .myTime = 99, .fastestLap = 29}, true);
    Obj total = s.text("Total: 750");
    ASSERT_TRUE(total);
    std::vector<std::string> shown;
    int arrived = 0;
    // The total reads "Total: 750" before the count-up as well as after it, so the text ends the
    // loop only once the line has arrived. The limit of 120 frames stops the loop if it never
    // does.
    for (int frame = 1; frame <= 120 && !(arrived && total->text == "Total: 750"); ++frame) {
        s.d.frames(1);
        if (!arrived && total->x == 350) arrived = frame;
        // The arrival frame itself is recorded, and it already shows 725, so counting begins
        // without a pause. 750 / 25 gives 30 frames, the last of them showing 0, and the 31st puts
        // the full total back.
        if (arrived) shown.push_back(total->text);
    }
    ASSERT_GT(arrived, 0);
    ASSERT_EQ(shown.size(), 31u) << "30 frames of 25 coins, then the end";
    EXPECT_EQ(shown.front(), "Total: 725");
    EXPECT_EQ(shown[29], "Total: 0");
    EXPECT_EQ(shown.back(), "Total: 750") << "the full total again";
    EXPECT_EQ(s.balanceText(), "1,750") << "the balance stored at build";
    EXPECT_EQ(s.count("play", "beep.mp3", 4), 1);
    EXPECT_EQ(s.count("stop", "", 4), 1);
    for (const auto& c : s.t.audio().log())
        if (c.op == "play" && c.file == "beep.mp3") {
            EXPECT_EQ(c.loops, 0);
            EXPECT_EQ(c.value, 100) << "fade-in";
        }
    s.d.waitMs(1000);
    EXPECT_EQ(total->text, "Total: 750");
    EXPECT_EQ(s.count("play", "beep.mp3", 4), 1) << "the count-up runs once";
}

// The text has one line for a value that is a new best and two, own and stored, for one that is
// not, so it runs from two to four lines.
struct TimesCase {
    const char* name;
    Race race;
    std::string text;
    double myTime, fastestLap;  // stored afterwards
    bool newRecord, newFastestLap;
};

TEST(RaceOver, TheTimesTextAndTheRecordsKept) {
    const TimesCase cases[] = {
        {"the first race: both records",
         {.laps = 5, .finalTime = 83.4, .bestLap = 27.5},
         "New Best Time: 1m 23.4s\nNew Best Lap: 0m 27.5s",
         83.4,
         27.5,
         true,
         true},
        {"neither beaten",
         {.laps = 5, .finalTime = 83.4, .bestLap = 27.5, .myTime = 80, .fastestLap = 25},
         "Your Time: 1m 23.4s\nBest Time: 1m 20s\nYour Best Lap: 0m 27.5s\nAlltime Best Lap: 0m "
         "25s",
         80,
         25,
         false,
         false},
        {"equal values are no improvement",
         {.laps = 3, .finalTime = 80, .bestLap = 25, .myTime = 80, .fastestLap = 25},
         "Your Time: 1m 20s\nBest Time: 1m 20s\nYour Best Lap: 0m 25s\nAlltime Best Lap: 0m 25s",
         80,
         25,
         false,
         false},
        {"a new best time with an older best lap",
         {.laps = 7, .finalTime = 130.1, .bestLap = 18, .myTime = 140, .fastestLap = 17.9},
         "New Best Time: 2m 10.1s\nYour Best Lap: 0m 18s\nAlltime Best Lap: 0m 17.9s",
         130.1,
         17.9,
         true,
         false},
    };
    // The cases keep the default track 1, hence the fixed track in the slot key and in
    // "FastestLap1". Dereferencing timeKey needs a lap count that has a slot, which 3, 5 and 7 do.
    for (const TimesCase& c : cases) {
        SCOPED_TRACE(c.name);
        RaceOver s(c.race);
        Obj times = s.text(c.text);
        ASSERT_TRUE(times) << s.d.dump(s.screen);
        EXPECT_EQ(times->x, 180);
        EXPECT_EQ(times->y, 160);
        EXPECT_EQ(times->fontSize, 8);
        EXPECT_TRUE(times->boxed);
        EXPECT_EQ(times->width, 120);
        const std::string slot = *timeKey("MyTimes", c.race.laps, 1);
        // The better of old and new must be on disk, while the two flags live in the shared game
        // state. In the last case the time 130.1 replaces 140, but the lap of 18 leaves 17.9 in
        // place.
        EXPECT_EQ(s.savedNumber(slot), c.myTime);
        EXPECT_EQ(s.savedNumber("FastestLap1"), c.fastestLap);
        EXPECT_EQ(s.t.game().g.NewRecord, c.newRecord);
        EXPECT_EQ(s.t.game().g.NewFastestLap, c.newFastestLap);
    }
}

TEST(RaceOver, APracticeRunKeepsItsRecordsButPaysNothingAndOffersNoRaceAgain) {
    // The place is still the default first, so this run would earn a prize as a single race.
    // "Stats1" and "TrackWins3" are kept for it all the same.
    RaceOver s({.session = 2, .track = 3, .laps = 5, .finalTime = 90, .bestLap = 28});
    EXPECT_TRUE(s.image("images/pracover.png"));
    EXPECT_FALSE(s.image("images/titleresult.png"));
    EXPECT_EQ(s.image("images/cup1.png")->alpha, 0);
    // At x 2000 the button is off the screen, which is why the tap at its usual place below must
    // leave the scene unchanged.
    EXPECT_EQ(s.image("images/butraceagain.png")->x, 2000);
    EXPECT_EQ(s.image("images/bg1.png")->x, 2000);
    EXPECT_EQ(s.image("images/bg2.png")->x, 240);
    EXPECT_EQ(s.image("images/butmenu.png")->x, 240);
    EXPECT_EQ(s.text("New Best Time: 1m 30s\nNew Best Lap: 0m 28s")->x, 240);

    // Longer than the 3500 ms that the total of a five-line list needs to arrive, so rewards that
    // were merely late would show up here.
    s.d.waitMs(5000);
    for (Obj line : s.rewardLines()) EXPECT_EQ(line->alpha, 0) << line->text;
    EXPECT_EQ(s.balanceText(), "1,000");
    EXPECT_EQ(s.savedNumber("Coins"), kStartCoins);
    EXPECT_EQ(s.savedNumber("MyTimesB3"), 90);
    EXPECT_EQ(s.savedNumber("FastestLap3"), 28);
    EXPECT_EQ(s.savedNumber("Stats1"), 1);
    EXPECT_TRUE(s.savedFlag("TrackWins3"));

    s.d.tap(355, 235);  // where race again stands after a single race
    s.d.waitMs(400);
    EXPECT_EQ(s.t.pf().scenes.current(), scene::raceover);
}

struct OfferCase {
    const char* name;
    Race race;
    bool shown;
};

// The offer needs a recorded race, exactly 5 laps and a time strictly below the uploaded one; 120
// against 120 is not enough. With nothing uploaded the slot holds NoRaceTime, which 100 seconds
// beats. The session makes no difference.
TEST(RaceOver, TheUploadOfferForARecordedFiveLapRaceBelowTheUploadedTime) {
    const OfferCase cases[] = {
        {"recorded, 5 laps, faster",
         {.laps = 5, .finalTime = 100, .onlineTime = 120, .writeFile = true},
         true},
        {"practice, recorded, 5 laps, faster",
         {.session = 2, .laps = 5, .finalTime = 100, .onlineTime = 120, .writeFile = true},
         true},
        {"nothing uploaded yet", {.laps = 5, .finalTime = 100, .writeFile = true}, true},
        {"not recorded",
         {.laps = 5, .finalTime = 100, .onlineTime = 120, .writeFile = false},
         false},
        {"as fast as the upload",
         {.laps = 5, .finalTime = 120, .onlineTime = 120, .writeFile = true},
         false},
        {"3 laps", {.laps = 3, .finalTime = 100, .onlineTime = 120, .writeFile = true}, false},
        {"7 laps", {.laps = 7, .finalTime = 100, .onlineTime = 120, .writeFile = true}, false},
    };
    const std::string offer =
        "New personal best online time.\nUpload your race to the leaderboard\nor send it to a "
        "friend to race!";
    for (const OfferCase& c : cases) {
        SCOPED_TRACE(c.name);
        RaceOver s(c.race);
        Obj text = s.text(offer), button = s.image("images/butupload.png");
        // Text and button are checked separately, so neither can appear or vanish without the
        // other.
        EXPECT_EQ(bool(text), c.shown);
        EXPECT_EQ(bool(button), c.shown);
        if (!c.shown) continue;
        EXPECT_EQ(text->x, 130);
        EXPECT_EQ(text->y, 290);
        EXPECT_EQ(text->fontSize, 11);
        EXPECT_EQ(button->x, 355);
        EXPECT_EQ(button->y, 290);
    }
}

TEST(RaceOver, UploadGoesToSignUpWithoutAnAccountAndLeavesTheBeepPlaying) {
    // The user id 0 means no account and leads to sign-up; another id, here 17, goes straight to
    // the upload.
    const struct {
        double userId;
        const char* scene;
    } cases[] = {{0, scene::signup2}, {17, scene::upload2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        RaceOver s(
            {.laps = 5, .finalTime = 100, .onlineTime = 120, .writeFile = true, .userId = c.userId},
            true);
        s.d.waitMs(3600);  // the total arrived at 3500 ms: the count-up has begun
        ASSERT_EQ(s.count("play", "beep.mp3", 4), 1);
        s.d.tapOn(s.image("images/butupload.png"));
        // Checked in the frame of the move: both screens ask the server at once.
        EXPECT_EQ(s.t.pf().scenes.current(), c.scene);
        // This exit leaves channel 4 alone, unlike the menu, back and race-again exits, which stop
        // it once.
        EXPECT_EQ(s.count("stop", "", 4), 0);
    }
}

TEST(RaceOver, LeavingDuringTheCountUpKeepsTheFullRewardAndStopsTheBeep) {
    const struct {
        const char* how;
        const char* to;
    } ways[] = {{"images/butmenu.png", scene::menu},
                {"back", scene::menu},
                {"images/butraceagain.png", scene::selecttrack}};
    for (const auto& w : ways) {
        SCOPED_TRACE(w.how);
        RaceOver s({.track = 8, .laps = 7}, true);
        s.d.waitMs(3600);  // the total has arrived at 3500 ms
        const std::string counted = s.balanceText();
        // The panel must be between the old balance and the final 2,850 here. Otherwise the
        // count-up has not begun or is already over, and the checks below would prove nothing.
        ASSERT_NE(counted, "1,000");
        ASSERT_NE(counted, "2,850");
        if (std::string(w.how) == "back")
            s.d.press("escape");
        else
            s.d.tapOn(s.image(w.how));
        s.d.frames(3);
        // The result screen is still readable three frames after the tap, so the panel can be
        // compared before the scene change completes.
        EXPECT_EQ(s.balanceText(), counted) << "the count-up stops with the tap";
        s.d.waitMs(400);
        EXPECT_EQ(s.t.pf().scenes.current(), w.to);
        // The profile has held the full reward since the build, whatever amount the panel had
        // reached.
        EXPECT_EQ(s.number("Coins"), kStartCoins + 1850);
        EXPECT_EQ(s.count("stop", "", 4), 1);
    }
}

TEST(RaceOver, WithSoundOffNoMusicAndNoBeep) {
    for (bool soundOn : {true, false}) {
        SCOPED_TRACE(soundOn ? "sound on" : "sound off");
        // With both records out of reach there are two lines. The total starts at 1000 ms, arrives
        // at 2000 ms and counts for about one second more, so 4000 ms covers it.
        RaceOver s({.myTime = 99, .fastestLap = 29, .soundOn = soundOn}, true);
        s.d.waitMs(4000);  // past the end of the count-up
        EXPECT_EQ(s.count("play", "music.wav", 3), soundOn ? 1 : 0);
        EXPECT_EQ(s.count("play", "beep.mp3", 4), soundOn ? 1 : 0);
        EXPECT_EQ(s.count("stop", "", 4), soundOn ? 1 : 0);
        // The panel reaches the full balance with sound off too: the count-up does not depend on
        // the beep.
        EXPECT_EQ(s.balanceText(), "1,750");
    }
}

TEST(RaceOver, APlaceTheRaceCannotGiveShowsTheNearestCupAndPaysNoPrize) {
    // Place 0 is held to the first cup and place 5 to the fourth. The picture is the only thing
    // limited this way: no prize, finish count or track win follows from it.
    for (double place : {0.0, 5.0}) {
        SCOPED_TRACE(place);
        RaceOver s({.laps = 3, .place = place, .myTime = 99, .fastestLap = 29});
        EXPECT_TRUE(s.image(place < 1 ? "images/cup1.png" : "images/cup4.png"));
        EXPECT_EQ(s.rewardLines().back()->text, "Total: 0");
        EXPECT_EQ(s.number("Coins"), kStartCoins);
        // number() gives -1 for a missing key, so a 0 here means that the count is present and was
        // not raised.
        for (int p = 1; p <= 4; ++p) EXPECT_EQ(s.number("Stats" + std::to_string(p)), 0);
        EXPECT_FALSE(s.savedFlag("TrackWins1"));
        s.d.waitMs(4000);
        EXPECT_EQ(s.balanceText(), "1,000");
    }
}

}  // namespace
}  // namespace brimble::frontend
