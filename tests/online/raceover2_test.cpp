// The result screen of an online challenge against the real game server: the online win and
// loss counters, the coins and records it keeps, the automatic upload of a new online best
// with its waiting panel, the retry offer after a failed upload, the challenge mail after a
// good one, and the ways out. Each case leaves the globals and the profile as the online race
// leaves them, then builds the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "frontend/records.h"
#include "online/protocol.h"
#include "shell/helpers.h"
#include "shell/scenenames.h"
#include "support/localserver.h"
#include "support/races.h"
#include "support/screens.h"
#include "support/testgame.h"

namespace brimble::online {
namespace {

using frontend::NoLapTime;
using frontend::NoRaceTime;
using frontend::timeKey;
using platform::Obj;

// Each test describes a finished race in a Race and passes it to OnlineResult::open(), which fills
// the profile and the globals, switches to the scene and runs one frame. By then the rewards and
// records are saved and any upload request is on its way. The tests go on frame by frame or by
// milliseconds and compare the screen's objects, scores.json on disk and the server's leaderboard.
// signUp() and writeRaceFile() must come before open(), because the upload starts while the screen
// is built.
constexpr double kStartCoins = 1000;  // the first-start balance
// open() stores the paint under PaintJob3, the key for kart 3, so a change of kKart needs that key
// changed too.
constexpr double kKart = 3, kPaint = 4;

// These are compared with message->text by equality, so line breaks and punctuation have to match
// the screen exactly.
constexpr const char* kUploading =
    "That is a new personal best online time.\nYour race is being uploaded to our "
    "leaderboards.\nPlease wait while it uploads!";
constexpr const char* kFailed = "Error trying to upload race\ntry again?";
constexpr const char* kUploaded = "Race Uploaded,\nSend via email to a friend?";

// A finished challenge as the online race leaves it, and the player's records before it.
struct Race {
    // The defaults are a win with no earlier times, so a case that names no records earns both
    // record bonuses.
    double track = 2, laps = 5, place = 1;
    double finalTime = 100, bestLap = 30;
    double myTime = NoRaceTime, fastestLap = NoLapTime;  // the records of the race's slot
    double onlineTime = NoRaceTime;                      // the uploaded time of the slot
    bool writeFile = true;
    platform::Value sideId = "2";  // the opponent's start side, as the list gave it
};

// The member order matters: t is built after the server whose address it is given and is destroyed
// before it, and d and game are references into t.
struct OnlineResult {
    test::LocalServer server;
    test::TestGame t;
    platform::Driver& d = t.driver();
    shell::Game& game = t.game();
    Race race;
    Obj screen;  // the result screen's group

    explicit OnlineResult(bool sounds = false) : t(test::TestGameOptions{.testSounds = sounds}) {
        game.settings.GameServerBase = server.url();
        t.start();
    }

    // A real account from the server.
    void signUp() {
        // A failed ASSERT_TRUE leaves only this helper, not the calling test, which then runs on
        // without a UserID.
        auto player = server.signUp();
        auto userId = platform::parseNumber(player.account);
        ASSERT_TRUE(userId) << "the server made no account";
        game.profile().set("UserID", *userId);
        game.profile().set("UserName", player.name);
    }
    std::string userName() { return game.profile().get("UserName")->text(); }

    // What the race leaves in data.txt: a real race of its track, laps and time, driven from
    // the side other than the opponent's.
    void writeRaceFile(const Race& r) {
        const int side = r.sideId.toNumber() == 1 ? 2 : 1;
        // The time is passed in whole tenths, 299.9 s as 2999. Rounding is needed because the
        // product can land just under the integer, where a cast would lose a tenth. The temporary
        // stream closes at the end of the statement, so the file is complete before open() runs.
        std::ofstream(game.pf.device.documents() / "data.txt", std::ios::binary)
            << test::realRace(static_cast<int>(r.track), static_cast<int>(r.laps), side,
                              std::llround(r.finalTime * 10))
                   .file;
    }

    // Builds the screen; the upload, when there is one, is then on its way.
    void open(const Race& r) {
        race = r;
        auto& p = game.profile();
        const int track = static_cast<int>(r.track);
        p.set("Session", shell::OnlineChallenge);
        p.set("CurrentTrack", r.track);
        p.set("NumLapsMulti", r.laps);
        p.set("NumLaps", 3);  // the single-player lap count must not matter here
        p.set("CurrentKart", kKart);
        p.set("PaintJob3", kPaint);
        // The best lap is kept per track, the race times per track and lap count: 3, 5 and 7 laps
        // use the letters C, B and A, so 5 laps on track 2 is MyTimesB2. When timeKey() yields no
        // key, nothing is set.
        p.set("FastestLap" + std::to_string(track), r.fastestLap);
        if (auto key = timeKey("MyTimes", r.laps, track)) p.set(*key, r.myTime);
        if (auto key = timeKey("OnlineTimes", r.laps, track)) p.set(*key, r.onlineTime);
        auto& g = game.g;
        g.FinalTime = r.finalTime;
        g.BestLap = r.bestLap;
        g.FinalPosition = r.place;
        g.WriteFile = r.writeFile;
        // Both flags start false, so a true value after the build was set by the result screen.
        g.NewRecord = false;
        g.NewFastestLap = false;
        g.DownloadRace = "123456789012345678";
        g.OtherCar = "5";
        g.OtherColor = "2";
        g.SideID = r.sideId;
        t.pf().audio->stop(0);  // as the race leaves it
        // Clearing the log after the stop above keeps that call out of what stops() counts.
        t.audio().clearLog();
        game.gotoScene(scene::raceover2);
        d.frames(1);  // the frame that builds it
        Obj view = t.pf().scenes.view();
        // The last child is the group added most recently, so it is fetched right after the build
        // frame, before another scene can add its own.
        screen = Obj(view.display(), view->children.back());
    }

    Obj text(const std::string& s) { return d.findByText(s, screen); }
    Obj image(const std::string& s) { return d.findByImage(s, screen); }
    std::string current() { return t.pf().scenes.current(); }
    // As the next launch reads them.
    double saved(const std::string& key) {
        // A new SaveBox reads the file itself, so a value that was changed in memory but never
        // saved does not pass. A missing key gives -1, which no test expects.
        auto v = platform::SaveBox(t.dataDir() / "scores.json", "scores").get(key);
        return v ? v->numberOr(-1) : -1;
    }
    // The key is dereferenced unchecked, so the race needs a lap count that has a slot: 3, 5 or 7.
    std::string slot(const char* family) {
        return *timeKey(family, race.laps, static_cast<int>(race.track));
    }
    // The address is built from the current settings, so requests sent before GameServerBase
    // changed to another address are no longer counted.
    int uploadsSent() {
        int n = 0;
        for (const auto& r : t.pf().http.sent())
            if (r.url == endpoint(game.settings, kCreate)) ++n;
        return n;
    }
    // The race's leaderboard on the server.
    std::vector<RaceEntry> leaderboard() {
        // The callback writes into this local vector, so the frame run below has to deliver the
        // reply before the function returns. A refused or failed request leaves the list empty.
        std::vector<RaceEntry> races;
        game.pf.http.post(
            endpoint(game.settings, kGetRaces),
            formBody({{"CurrentTrack", race.track}, {"NumLaps", race.laps}, {"Page", 1}}),
            [&](const platform::HttpResponse& r) {
                if (answered(r)) races = readRaceList(r.body);
            });
        d.frames(1);
        return races;
    }
    std::vector<Obj> rewardLines() { return test::rewardLines(d, screen); }
    std::string balanceText() { return test::balanceText(d, screen); }
    int stops(int channel) {
        int n = 0;
        for (const auto& c : t.audio().log())
            if (c.op == "stop" && c.channel == channel) ++n;
        return n;
    }
};

struct Line {
    std::string text;
    double y;
};

// A time or lap counts as a record only when it beats the stored one. In the third case 100 s
// loses to 90 but the 30 s lap beats 31, so 500 + 250 = 750. Lines without a bonus are left out
// and the rest move up, 15 apart from y 120; a second place still gets its line with 0.
TEST(RaceOver2, CountsTheWinOrLossAndPaysTheOnlineReward) {
    const struct {
        const char* name;
        Race race;
        std::vector<Line> lines;
        double total;
        double wins, losses;
    } cases[] = {
        {"1st, 7 laps, both records",
         {.laps = 7, .place = 1},
         {{"1st Position: 500", 120},
          {"7 Lap Bonus: 250", 135},
          {"New Record Time Bonus: 250", 150},
          {"New Best Lap Bonus: 250", 165},
          {"Total: 1250", 180}},
         1250,
         1,
         0},
        {"2nd, 5 laps, no record",
         {.laps = 5, .place = 2, .myTime = 90, .fastestLap = 29},
         {{"2nd Position: 0", 120}, {"Total: 0", 135}},
         0,
         0,
         1},
        {"1st, 3 laps, a new best lap only",
         {.laps = 3, .place = 1, .myTime = 90, .fastestLap = 31},
         {{"1st Position: 500", 120}, {"New Best Lap Bonus: 250", 135}, {"Total: 750", 150}},
         750,
         1,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OnlineResult s;
        Race race = c.race;
        // Without a recorded race no upload starts, so these cases need neither an account nor a
        // race file.
        race.writeFile = false;
        s.open(race);
        auto lines = s.rewardLines();
        ASSERT_EQ(lines.size(), c.lines.size()) << s.d.dump(s.screen);
        for (size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(lines[i]->text, c.lines[i].text);
            EXPECT_EQ(lines[i]->y, c.lines[i].y) << c.lines[i].text;
        }
        EXPECT_TRUE(s.image("images/titleresult.png"));
        EXPECT_TRUE(s.image(c.race.place == 1 ? "images/cup1.png" : "images/cup2.png"));
        // The whole reward is saved during the build, while the panel still shows 1,000 and only
        // later counts up, to 2,250 in the first case.
        EXPECT_EQ(s.saved("Coins"), kStartCoins + c.total);
        EXPECT_EQ(s.saved("StatsMulti1"), c.wins);
        EXPECT_EQ(s.saved("StatsMulti2"), c.losses);
        EXPECT_EQ(s.saved("Stats1") + s.saved("Stats2"), 0) << "single-race counts stay";
        EXPECT_EQ(s.balanceText(), "1,000") << "the panel starts from the old balance";
        s.d.waitMs(6000);  // the lines slid in and the count-up has ended
        EXPECT_EQ(s.balanceText(), shell::commas(kStartCoins + c.total));
        EXPECT_EQ(lines.back()->text, c.lines.back().text);
    }
}

// With 3 laps on track 4 only the C slot may change: 95.5 beats 99 and 28.1 beats 29. The A and B
// slots are not set by open() and must keep their first-start value.
TEST(RaceOver2, KeepsTheRecordsOfItsOwnLapSlotOnly) {
    OnlineResult s;
    s.open({.track = 4,
            .laps = 3,
            .finalTime = 95.5,
            .bestLap = 28.1,
            .myTime = 99,
            .fastestLap = 29,
            .writeFile = false});
    EXPECT_TRUE(s.text("New Best Time: 1m 35.5s\nNew Best Lap: 0m 28.1s"));
    EXPECT_EQ(s.saved("MyTimesC4"), 95.5);
    EXPECT_EQ(s.saved("FastestLap4"), 28.1);
    EXPECT_EQ(s.saved("MyTimesB4"), NoRaceTime);
    EXPECT_EQ(s.saved("MyTimesA4"), NoRaceTime);
    EXPECT_TRUE(s.game.g.NewRecord);
    EXPECT_EQ(s.game.g.NewFastestLap, true);
}

TEST(RaceOver2, UploadsANewOnlineBestAtOnceThenOffersTheChallengeMail) {
    OnlineResult s;
    s.signUp();
    // Faster than the upload but not the best time: uploaded, without a record bonus.
    const Race race{.track = 6,
                    .laps = 3,
                    .finalTime = 299.9,
                    .myTime = 250,
                    .fastestLap = 20,
                    .onlineTime = NoRaceTime,
                    .sideId = "1"};
    s.writeRaceFile(race);
    s.open(race);
    ASSERT_EQ(s.uploadsSent(), 1);
    EXPECT_FALSE(s.text("New Record Time Bonus: 250"));

    // Waiting.
    Obj raceAgain = s.image("images/butraceagain.png"), menu = s.image("images/butmenu.png");
    // The objects are kept from here on because the screen reuses them: after the reply the same
    // message object holds kUploaded, and a search for kUploading would no longer find it.
    Obj spinner = s.image("images/loadingc.png"), message = s.text(kUploading);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->x, 240);
    EXPECT_EQ(message->y, 290);
    EXPECT_EQ(raceAgain->alpha, 0.5);
    EXPECT_EQ(menu->alpha, 0.5);
    EXPECT_EQ(spinner->x, 355);
    EXPECT_EQ(s.d.all(s.screen).back(), spinner) << "drawn in front of everything";
    EXPECT_FALSE(s.t.pf().device.idleTimer());
    EXPECT_FALSE(s.t.pf().device.activityIndicator()) << "the spinner shows the wait";
    // Read before the tap, since the one frame the tap takes turns the spinner by 5 even though
    // the reply ends the wait in it.
    const double angle = spinner->rotation;

    // A tap on a dimmed button does nothing; the reply arrives in the same frame.
    s.d.tapOn(raceAgain);
    EXPECT_EQ(spinner->rotation, angle + 5);
    // Long enough for a scene change, so a tap that did get through would show as another current
    // scene.
    s.d.waitMs(400);
    ASSERT_EQ(s.current(), scene::raceover2);

    // Uploaded.
    EXPECT_EQ(message->text, kUploaded);
    EXPECT_EQ(s.image("images/butemail.png")->x, 355);
    // Unused items are parked 2000 to the right, 355 + 2000 = 2355, and can still be found by
    // image. Their x, not their presence, tells whether they are offered.
    EXPECT_EQ(s.image("images/butupload.png")->x, 2355);
    EXPECT_EQ(spinner->x, 2355);
    EXPECT_EQ(raceAgain->alpha, 1);
    EXPECT_EQ(menu->alpha, 1);
    EXPECT_TRUE(s.t.pf().device.idleTimer());
    EXPECT_EQ(s.saved("OnlineTimesC6"), 299.9);
    EXPECT_EQ(s.saved("OnlineTimesB6"), NoRaceTime);
    auto board = s.leaderboard();
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0].userName, s.userName());
    EXPECT_EQ(board[0].time, "299.9");
    EXPECT_EQ(board[0].side, "2") << "the player drove from the opponent's other side";
    EXPECT_EQ(board[0].kart, "3");
    EXPECT_EQ(board[0].paint, "4");

    const std::string mail = platform::mailtoUrl(
        "Hey, I Challenge you on Brimble!",
        "I've uploaded a race on 'Brimble'. \nThink you can beat me? Simply search for my "
        "Username (" +
            s.userName() +
            ") when searching for races in online mode. \nDon't have the 'Brimble' game? "
            "download it now for IOS or Android " +
            s.game.settings.WebUrl);
    // Two taps show that the mail button stays usable and that opening the mail does not leave the
    // screen.
    s.d.tapOn(s.image("images/butemail.png"));
    s.d.tapOn(s.image("images/butemail.png"));
    EXPECT_EQ(s.t.pf().device.openedUrls(), (std::vector<std::string>{mail, mail}));
    EXPECT_EQ(s.current(), scene::raceover2);

    s.d.tapOn(menu);
    s.d.waitMs(400);
    EXPECT_EQ(s.current(), scene::multi);
}

// Each case breaks one condition while the account and the race file are in place, so nothing else
// can hold the upload back. Both limits are strict: 300 is not under 300, and 100 against an
// uploaded 100 is no improvement.
TEST(RaceOver2, UploadsNothingWhenTheRaceIsNotANewOnlineBestUnder300Seconds) {
    const struct {
        const char* name;
        Race race;
    } cases[] = {
        {"not recorded", {.finalTime = 100, .writeFile = false}},
        {"300.0 seconds", {.finalTime = 300}},
        {"as fast as the last upload", {.finalTime = 100, .onlineTime = 100}},
        {"slower than the last upload", {.finalTime = 100, .onlineTime = 99.9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OnlineResult s;
        s.signUp();
        s.writeRaceFile(c.race);
        s.open(c.race);
        s.d.frames(2);
        EXPECT_EQ(s.uploadsSent(), 0);
        EXPECT_FALSE(s.text(kUploading));
        // When no upload was tried, the retry and mail buttons do not exist at all, unlike the
        // spinner, which is there but parked.
        EXPECT_FALSE(s.image("images/butupload.png"));
        EXPECT_FALSE(s.image("images/butemail.png"));
        EXPECT_EQ(s.image("images/loadingc.png")->x, 2355);
        EXPECT_TRUE(s.t.pf().device.idleTimer());
        EXPECT_EQ(s.saved(s.slot("OnlineTimes")), c.race.onlineTime);
        EXPECT_EQ(s.image("images/butraceagain.png")->alpha, 1);
        s.d.tapOn(s.image("images/butraceagain.png"));
        s.d.waitMs(400);
        EXPECT_EQ(s.current(), scene::game2);
    }
}

// All three faults first show the waiting panel and then the retry. Without a race file the
// failure comes before any request, hence 0 uploads. OnlineTimesA1 stays at 190, so 180.2 is still
// unsent, while MyTimesA1 already holds it.
TEST(RaceOver2, AFailedUploadStoresNothingAndItsRetryGoesThroughTheUploadScreen) {
    enum class Fault { ServerGone, UnknownAccount, NoRaceFile };
    const struct {
        const char* name;
        Fault fault;
    } cases[] = {{"server stopped", Fault::ServerGone},
                 {"unknown account (403)", Fault::UnknownAccount},
                 {"no race file", Fault::NoRaceFile}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OnlineResult s;
        s.signUp();
        const Race race{.track = 1, .laps = 7, .finalTime = 180.2, .onlineTime = 190};
        if (c.fault != Fault::NoRaceFile) s.writeRaceFile(race);
        // Replaces the number signUp() stored, so the request reaches the server but names an
        // account it does not know.
        if (c.fault == Fault::UnknownAccount) s.game.profile().set("UserID", 12345678901234.0);
        if (c.fault == Fault::ServerGone) s.server.stop();
        s.open(race);
        ASSERT_TRUE(s.text(kUploading));
        s.d.frames(2);
        ASSERT_TRUE(s.text(kFailed)) << s.d.dump(s.screen);
        EXPECT_EQ(s.uploadsSent(), c.fault == Fault::NoRaceFile ? 0 : 1);
        EXPECT_EQ(s.image("images/butupload.png")->x, 355);
        EXPECT_EQ(s.image("images/butemail.png")->x, 2355);
        EXPECT_EQ(s.image("images/loadingc.png")->x, 2355);
        EXPECT_EQ(s.image("images/butmenu.png")->alpha, 1);
        EXPECT_TRUE(s.t.pf().device.idleTimer());
        EXPECT_EQ(s.saved("OnlineTimesA1"), 190);
        EXPECT_EQ(s.saved("MyTimesA1"), 180.2) << "the records of the build are saved";
        if (c.fault != Fault::ServerGone) continue;

        // The server is back: the retry sends the same race through the upload screen.
        ASSERT_TRUE(s.server.start());
        // The address is read again because the restarted server need not have the one it had
        // before.
        s.game.settings.GameServerBase = s.server.url();
        s.d.tapOn(s.image("images/butupload.png"));
        s.d.waitMs(400);
        s.d.frames(2);
        EXPECT_EQ(s.current(), scene::uploadcomplete);
        EXPECT_EQ(s.saved("OnlineTimesA1"), 180.2);
        auto board = s.leaderboard();
        ASSERT_EQ(board.size(), 1u);
        EXPECT_EQ(board[0].time, "180.2");
    }
}

// The back key works while the buttons are dimmed. Leaving does not cancel the request: its reply
// still stores the time and turns the idle timer back on, but must not write to the old screen's
// message, which the test holds on to for that check.
TEST(RaceOver2, TheBackKeyLeavesDuringTheUploadAndTheUploadStillCounts) {
    OnlineResult s;
    s.signUp();
    const Race race{.track = 8, .laps = 5, .finalTime = 120.5};
    s.writeRaceFile(race);
    s.open(race);
    ASSERT_TRUE(s.text(kUploading));
    Obj message = s.text(kUploading);
    s.d.press("escape");  // the reply arrives in the same frame
    EXPECT_EQ(message->text, kUploading) << "the screen being left is not touched";
    s.d.waitMs(400);
    EXPECT_EQ(s.current(), scene::multi);
    EXPECT_EQ(s.saved("OnlineTimesB8"), 120.5);
    EXPECT_TRUE(s.t.pf().device.idleTimer());
    EXPECT_EQ(s.leaderboard().size(), 1u);
}

// The beep plays on channel 4 during the count-up. Each way out is taken 100 ms after the total
// arrives, with no stop logged yet, and must add exactly one. The coins were saved by the build,
// so leaving early still keeps all 1250.
TEST(RaceOver2, EveryWayOutStopsTheBeep) {
    const struct {
        const char* how;
        const char* to;
    } ways[] = {{"images/butmenu.png", scene::multi},
                {"back", scene::multi},
                {"images/butraceagain.png", scene::game2}};
    for (const auto& w : ways) {
        SCOPED_TRACE(w.how);
        OnlineResult s(true);
        s.open({.laps = 7, .writeFile = false});
        s.d.waitMs(3600);  // the total has arrived at 3500 ms: the count-up runs
        ASSERT_EQ(s.stops(4), 0);
        // The std::string makes this a comparison of text; two const char pointers would be
        // compared by address.
        if (std::string(w.how) == "back")
            s.d.press("escape");
        else
            s.d.tapOn(s.image(w.how));
        s.d.waitMs(400);
        EXPECT_EQ(s.current(), w.to);
        EXPECT_EQ(s.stops(4), 1);
        EXPECT_EQ(s.saved("Coins"), kStartCoins + 1250);
    }
}

}  // namespace
}  // namespace brimble::online
