// The race upload: the upload screens of the online and the single-player flow against the
// real game server, what they send, what they store and when, and the screens that follow
// (complete with the challenge mail, error with its retry, the 300-second notice).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <optional>
#include <string>

#include "frontend/records.h"
#include "online/protocol.h"
#include "platform/base64.h"
#include "shell/helpers.h"
#include "shell/scenenames.h"
#include "support/localserver.h"
#include "support/races.h"
#include "support/testgame.h"

namespace brimble::online {
namespace {

using frontend::NoRaceTime;
using frontend::timeKey;

constexpr double kUnknownAccount = 999999;

// A finished race as the race scene leaves it, and the profile around it.
struct Race {
    shell::PlayMode session = shell::OnlineCreate;
    double track = 3, laps = 7, kart = 2, paint = 4;
    double finalTime = 130.4;
    platform::Value sideId = 1;
    bool writesFile = true;  // data.txt holds the race
};

// What data.txt holds after the race: a real race of its track, laps and time, from the side the
// game sends with it (the other side of the opponent's on side 1 in a challenge).
std::string raceFile(const Race& r) {
    const bool otherSide = r.session == shell::OnlineChallenge && r.sideId.toNumber() == 1;
    return test::realRace(static_cast<int>(r.track), static_cast<int>(r.laps), otherSide ? 2 : 1,
                          std::llround(r.finalTime * 10))
        .file;
}

// A fresh game pointed at the server, on the screen before an upload.
struct Player {
    test::LocalServer& server;
    test::TestGame t;
    platform::Driver& d = t.driver();
    shell::Game& game = t.game();

    explicit Player(test::LocalServer& server, test::TestGameOptions options = {})
        : server(server), t(options) {
        game.settings.GameServerBase = server.url();
        t.start();
    }

    // A real account from the server: its number, and the name it gave.
    double signUp() {
        auto player = server.signUp();
        auto userId = platform::parseNumber(player.account);
        EXPECT_TRUE(userId) << "the server made no account";
        if (!userId) return 0;
        game.profile().set("UserID", *userId);
        game.profile().set("UserName", player.name);
        return *userId;
    }

    // What the server answers, with a 2xx status; empty otherwise.
    std::string ask(const char* file, const std::string& body) {
        std::string answer;
        game.pf.http.post(endpoint(game.settings, file), body,
                          [&](const platform::HttpResponse& r) {
                              if (answered(r)) answer = r.body;
                          });
        d.frames(1);
        return answer;
    }
    std::string download(const std::string& raceId) {
        std::string answer;
        game.pf.http.get(downloadUrl(game.settings, raceId), [&](const platform::HttpResponse& r) {
            if (answered(r)) answer = r.body;
        });
        d.frames(1);
        return answer;
    }

    void finish(const Race& r) {
        auto& p = game.profile();
        p.set("Session", static_cast<int>(r.session));
        p.set("CurrentTrack", r.track);
        p.set(r.session >= shell::OnlineChallenge ? "NumLapsMulti" : "NumLaps", r.laps);
        p.set("CurrentKart", r.kart);
        p.set("PaintJob" + std::to_string(static_cast<int>(r.kart)), r.paint);
        auto& g = game.g;
        g.FinalTime = r.finalTime;
        g.WriteFile = r.writesFile;
        g.SideID = r.sideId;
        if (r.writesFile) {
            std::ofstream(game.pf.device.documents() / "data.txt", std::ios::binary) << raceFile(r);
        }
    }

    // Moves to the scene and runs until the screens after it have settled.
    void enter(const char* scene) {
        game.gotoScene(scene);
        d.waitMs(1500);
    }
    std::string current() { return game.pf.scenes.current(); }
    size_t uploadsSent() {
        size_t n = 0;
        for (const auto& r : game.pf.http.sent())
            if (r.url == endpoint(game.settings, kCreate)) ++n;
        return n;
    }
    std::string lastUpload() {
        for (auto r = game.pf.http.sent().rbegin(); r != game.pf.http.sent().rend(); ++r)
            if (r->url == endpoint(game.settings, kCreate)) return r->body;
        return {};
    }
    double stored(const char* family, const Race& r) {
        return game.profileNumber(*timeKey(family, r.laps, static_cast<int>(r.track)), -1);
    }
};

struct Upload : ::testing::Test {
    test::LocalServer server;
};

TEST_F(Upload, ACreatedRaceIsSentWhileTheIdleTimerIsOffAndThenLeadsTheTracksLeaderboard) {
    Player p(server);
    const double account = p.signUp();
    // A side left from an earlier pick does not count for a created race.
    const Race race{.sideId = "1"};
    p.finish(race);

    p.game.gotoScene(scene::upload);
    p.d.frames(1);  // built: the request is on its way
    EXPECT_EQ(p.current(), scene::upload);
    EXPECT_FALSE(p.game.pf.device.idleTimer());
    EXPECT_TRUE(p.game.pf.device.activityIndicator());
    EXPECT_EQ(p.lastUpload(),
              "image_file=" + platform::base64(raceFile(race)) +
                  "&image_filename=data.txt&game=Race&userid=" + shell::numText(account) +
                  "&track=3&numlaps=7&kart=2&timer=130.4&startside=1&carcolor=4");
    p.d.press("escape");  // the back key waits with the screen
    p.d.waitMs(1000);

    EXPECT_EQ(p.current(), scene::uploadcomplete);
    EXPECT_TRUE(p.game.pf.device.idleTimer());
    EXPECT_FALSE(p.game.pf.device.activityIndicator());
    EXPECT_EQ(p.stored("MyTimes", race), 130.4) << "a created race is a best time";
    EXPECT_EQ(p.stored("OnlineTimes", race), 130.4);
    EXPECT_EQ(p.stored("OnlineTimes", {.laps = 5}), NoRaceTime) << "only its own lap slot";

    auto board = readRaceList(p.ask(kGetRaces, "CurrentTrack=3&NumLaps=7&Page=1"));
    ASSERT_EQ(board.size(), 1u);
    const RaceEntry& entry = board[0];
    EXPECT_EQ(entry.userName, p.game.profile().get("UserName")->text());
    EXPECT_EQ(entry.time, "130.4");
    EXPECT_EQ(entry.kart, "2");
    EXPECT_EQ(entry.side, "1");
    EXPECT_EQ(entry.paint, "4");
    EXPECT_EQ(p.download(entry.raceId), raceFile(race)) << "the file arrives byte for byte";
}

TEST_F(Upload, ASinglePlayerRaceIsSentUnderItsOwnLapCountAndStoredOnSuccess) {
    Player p(server);
    p.signUp();
    const Race race{.session = shell::SingleRace, .track = 2, .laps = 5, .finalTime = 90};
    p.finish(race);
    p.game.profile().set("NumLapsMulti", 3);  // the online lap count is not this race's
    p.game.g.SideID = "1";

    p.enter(scene::upload2);

    EXPECT_EQ(p.current(), scene::uploadcomplete2);
    const std::string body = p.lastUpload();
    EXPECT_NE(body.find("&track=2&numlaps=5&kart=2&timer=90&startside=1&"), std::string::npos)
        << body;
    EXPECT_EQ(p.stored("OnlineTimes", race), 90);
    EXPECT_EQ(p.stored("MyTimes", race), NoRaceTime) << "the results screen keeps best times";
    EXPECT_EQ(p.game.profileNumber("OnlineTimesC2"), NoRaceTime);
}

TEST_F(Upload, TheRetryOfAChallengeSendsTheSideThePlayerDroveFrom) {
    struct Case {
        platform::Value sideId;
        const char* sent;
    } cases[] = {{"1", "&startside=2&"}, {1, "&startside=2&"}, {"2", "&startside=1&"}};
    for (const Case& c : cases) {
        Player p(server);
        p.signUp();
        p.finish({.session = shell::OnlineChallenge, .sideId = c.sideId});
        p.enter(scene::upload);
        EXPECT_NE(p.lastUpload().find(c.sent), std::string::npos) << c.sent;
        EXPECT_EQ(p.game.profileNumber("MyTimesA3"), NoRaceTime)
            << "the challenge's result screen keeps its best times";
    }
}

// A refusal, a lost server and a missing race file all end on the error screen with no
// uploaded time stored; a created race's best time stored before the request stays.
TEST_F(Upload, AFailedUploadStoresNothingAndOffersARetry) {
    enum class Fault { UnknownAccount, ServerGone, NoRaceFile };
    struct Case {
        Fault fault;
        const char* screen;
        const char* errorScreen;
        Race race;
    } cases[] = {
        {Fault::UnknownAccount, scene::upload, scene::uploaderror, {}},
        {Fault::ServerGone, scene::upload, scene::uploaderror, {}},
        {Fault::NoRaceFile, scene::upload, scene::uploaderror, {.writesFile = false}},
        {Fault::UnknownAccount,
         scene::upload2,
         scene::uploaderror2,
         {.session = shell::SingleRace, .laps = 5}},
        {Fault::ServerGone,
         scene::upload2,
         scene::uploaderror2,
         {.session = shell::SingleRace, .laps = 5}},
        {Fault::NoRaceFile,
         scene::upload2,
         scene::uploaderror2,
         {.session = shell::SingleRace, .laps = 5, .writesFile = false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen + std::string(" fault ") + std::to_string(int(c.fault)));
        Player p(server);
        p.finish(c.race);
        // With the server gone no account is needed; an open connection would only slow its
        // stop.
        if (c.fault == Fault::NoRaceFile)
            p.signUp();
        else
            p.game.profile().set("UserID", kUnknownAccount);
        if (c.fault == Fault::ServerGone) server.stop();

        p.enter(c.screen);

        EXPECT_EQ(p.current(), c.errorScreen);
        EXPECT_EQ(p.uploadsSent(), c.fault == Fault::NoRaceFile ? 0u : 1u);
        EXPECT_EQ(p.stored("OnlineTimes", c.race), NoRaceTime);
        EXPECT_EQ(p.stored("MyTimes", c.race),
                  c.race.session == shell::OnlineCreate ? 130.4 : NoRaceTime);
        EXPECT_TRUE(p.game.pf.device.idleTimer());
        EXPECT_FALSE(p.game.pf.device.activityIndicator());
        if (c.fault == Fault::ServerGone) {
            ASSERT_TRUE(server.start());
        }
    }
}

TEST_F(Upload, TryAgainRepeatsTheWholeUploadAndTheMenuButtonLeavesTheFlow) {
    Player p(server);
    p.signUp();
    const Race race{};
    p.finish(race);
    const std::string reachable = p.game.settings.GameServerBase;
    p.game.settings.GameServerBase = "http://127.0.0.1:1";  // nothing listens there
    p.enter(scene::upload);
    ASSERT_EQ(p.current(), scene::uploaderror);

    p.game.settings.GameServerBase = reachable;
    ASSERT_TRUE(p.d.tapOn(p.d.findByImage("images/buttry.png")));
    p.d.waitMs(1500);
    EXPECT_EQ(p.current(), scene::uploadcomplete);
    EXPECT_EQ(p.stored("OnlineTimes", race), 130.4);

    struct Case {
        const char* screen;
        const char* way;  // a picture to tap, or the back key
        const char* to;
    } ways[] = {
        {scene::uploaderror, "images/butmenu.png", scene::multi},
        {scene::uploaderror2, nullptr, scene::menu},
        {scene::uploadcomplete, nullptr, scene::multi},
        {scene::uploadcomplete2, "images/butmenu.png", scene::menu},
        {scene::rule300, nullptr, scene::multi},
        {scene::rule300_2, "images/butmenu.png", scene::menu},
    };
    for (const Case& w : ways) {
        p.enter(w.screen);
        if (w.way)
            ASSERT_TRUE(p.d.tapOn(p.d.findByImage(w.way)));
        else
            p.d.press("escape");
        p.d.waitMs(400);
        EXPECT_EQ(p.current(), w.to) << w.screen;
    }
}

TEST_F(Upload, ARaceOverThreeHundredSecondsIsNeverSent) {
    struct Case {
        const char* screen;
        Race race;
        double userId;
        const char* then;
        double bestAfter;  // the lap slot's best time afterwards
    } cases[] = {
        {scene::upload, {.finalTime = 300.1}, 1, scene::rule300, 300.1},
        {scene::upload, {.finalTime = 412}, 0, scene::rule300, 412},
        {scene::upload2,
         {.session = shell::SingleRace, .laps = 5, .finalTime = 300.1},
         1,
         scene::rule300_2,
         NoRaceTime},
        {scene::upload, {.finalTime = 300}, 1, scene::uploadcomplete, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " " + shell::numText(c.race.finalTime));
        Player p(server);
        p.finish(c.race);
        if (c.userId != 0) p.signUp();
        p.enter(c.screen);
        EXPECT_EQ(p.current(), c.then);
        EXPECT_EQ(p.uploadsSent(), std::string(c.then) == scene::uploadcomplete ? 1u : 0u);
        EXPECT_EQ(p.stored("MyTimes", c.race), c.bestAfter);
        EXPECT_TRUE(p.game.pf.device.idleTimer());
    }
}

TEST_F(Upload, WithoutAnAccountTheFlowsSignUpFirstAndSendNothing) {
    for (auto [screen, signup] :
         {std::pair{scene::upload, scene::signup}, std::pair{scene::upload2, scene::signup2}}) {
        Player p(server);
        p.finish({});
        p.enter(screen);
        EXPECT_EQ(p.current(), signup);
        EXPECT_EQ(p.uploadsSent(), 0u);
    }
}

TEST_F(Upload, TheCompleteScreenOffersTheChallengeMailEveryTap) {
    Player p(server, {.testSounds = true});
    p.game.settings.WebUrl = "https://games.example/brimble/";
    p.game.profile().set("UserName", "Speedy Sam");
    p.game.pf.audio->stop(0);  // as the race leaves it
    p.t.audio().clearLog();
    p.enter(scene::uploadcomplete);
    p.game.profile().set("UserName", "Renamed");  // the mail names the player as built

    platform::Obj mail = p.d.findByImage("images/butemail.png");
    ASSERT_TRUE(p.d.tapOn(mail));
    ASSERT_TRUE(p.d.tapOn(mail));

    const std::string expected = platform::mailtoUrl(
        "Hey, I Challenge you on Brimble!",
        "I've uploaded a race on 'Brimble'. \nThink you can beat me? Simply search for my "
        "Username (Speedy Sam) when searching for races in online mode. \nDon't have the "
        "'Brimble' game? download it now for IOS or Android https://games.example/brimble/");
    const auto& opened = p.game.pf.device.openedUrls();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], expected);
    EXPECT_EQ(opened[1], expected);

    bool music = false;
    for (const auto& call : p.t.audio().log())
        music |= call.op == "play" && call.file == "music.wav" && call.channel == 3;
    EXPECT_TRUE(music) << "the online flow's complete screen starts the menu music";
}

}  // namespace
}  // namespace brimble::online
