// The menu's game-service leaderboards: the chain of every menu build and the leaderboards
// icon, against a scripted service.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gameservice.h"
#include "shell/scenenames.h"
#include "support/testgame.h"

namespace brimble::frontend {
namespace {

using platform::GameServiceScript;
using Calls = std::vector<std::string>;

// The moment up to which a new menu must leave the service alone; the first test looks 100 ms
// earlier, at 400 ms.
constexpr double kChainMs = 500;
constexpr double kSettledMs = 1900;  // the cross-fade and the entry slide are over
// The leaderboards icon is tapped by its spot, so the tap lands there whatever object is on top.
constexpr double kStatsX = 380, kStatsY = 280;

// The best laps stored, and the scores they go to the boards as: 32.3 s is 32299.999... ms in
// floating point.
const std::vector<std::pair<std::string, double>> kLaps = {
    {"FastestLap1", 35.4},   {"FastestLap2", 100000}, {"FastestLap3", 32.3},
    {"FastestLap4", 100000}, {"FastestLap5", 62.1},   {"FastestLap6", 100000},
    {"FastestLap7", 100000}, {"FastestLap8", 47.0}};
// Laps are stored in seconds and submitted in milliseconds: 47.0 goes out as 47000. A stored
// 100000 does not follow that rule and goes out as 100001. Track n stands at index n - 1, which
// the later-build test uses to replace one entry.
const Calls kSubmissions = {"submit brimble.track1 35400",  "submit brimble.track2 100001",
                            "submit brimble.track3 32300",  "submit brimble.track4 100001",
                            "submit brimble.track5 62100",  "submit brimble.track6 100001",
                            "submit brimble.track7 100001", "submit brimble.track8 47000"};

// The first list is taken by value, so the append works on a copy and kSubmissions stays as it is
// for the other tests.
Calls concat(Calls a, const Calls& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A scripted service that holds back the answers of one operation for the test to give.
class Holding : public platform::ScriptedGameService {
  public:
    // The name must be "init", "loadLocalPlayer" or "submit"; with another one, nothing is held
    // and the class acts like its base.
    explicit Holding(std::string op) : op_(std::move(op)) {}
    void init(std::function<void(bool)> done) override {
        if (op_ != "init") return ScriptedGameService::init(std::move(done));
        // The base still gets the call, with a callback that does nothing, so the operation
        // appears in calls while the caller goes on waiting.
        ScriptedGameService::init([](bool) {});
        // The argument false means no error: once this runs, the chain is expected to go on to the
        // login.
        held.push_back([done] { done(false); });
    }
    void loadLocalPlayer(std::function<void(std::optional<platform::GamePlayer>)> done) override {
        if (op_ != "loadLocalPlayer") return ScriptedGameService::loadLocalPlayer(std::move(done));
        ScriptedGameService::loadLocalPlayer([](std::optional<platform::GamePlayer>) {});
        // The held answer names a player, so releasing it counts as a successful sign-in.
        held.push_back([done] { done(platform::GamePlayer{"Tester"}); });
    }
    // Keeps one callback per board in the order of submission. With eight tracks, held[0] answers
    // track 1 and held[7] answers track 8.
    void submitScore(const std::string& board, long long score,
                     std::function<void()> done) override {
        if (op_ != "submit") return ScriptedGameService::submitScore(board, score, std::move(done));
        ScriptedGameService::submitScore(board, score, [] {});
        held.push_back(std::move(done));
    }
    std::vector<std::function<void()>> held;  // in the order asked

  private:
    std::string op_;
};

// A menu that talks to the given service, with the laps of kLaps stored.
struct Menu {
    test::TestGame t;
    // A plain reference for the tests to look through; the platform object owns the service once
    // the constructor has handed it over.
    platform::ScriptedGameService& service;
    platform::Driver& d = t.driver();

    // The reference is bound to *s before s is moved from. Moving a unique_ptr leaves the object
    // where it is, so the reference stays good, but s must not be null.
    explicit Menu(std::unique_ptr<platform::ScriptedGameService> s) : service(*s) {
        // The service has to be in place before start(), since start-up builds the menu and with
        // it the chain that calls the service.
        t.pf().gameService = std::move(s);
        t.start();
        // Storing the laps after start() is early enough: the chain waits for its timer, and no
        // time has passed on the driver's clock yet.
        for (const auto& [key, lap] : kLaps) t.game().profile().set(key, lap);
    }
    explicit Menu(GameServiceScript script = {})
        : Menu(std::make_unique<platform::ScriptedGameService>(script)) {}

    shell::Globals& g() { return t.game().g; }
    void tapIcon() { d.tap(kStatsX, kStatsY); }
    std::string alert() { return t.alertTitle(); }
    bool indicator() { return t.pf().device.activityIndicator(); }
};

TEST(Leaderboards, TheFirstMenuBuildSignsInAndSubmitsEveryTrackInOrder) {
    Menu r;
    r.d.waitMs(kChainMs - 100);
    EXPECT_TRUE(r.service.calls.empty()) << "nothing before the timer";
    // Counted from the 400 ms already waited, so the whole chain has long run its course when the
    // calls are compared.
    r.d.waitMs(kSettledMs);
    EXPECT_EQ(r.service.calls, concat({"init", "login", "loadLocalPlayer"}, kSubmissions));
    EXPECT_TRUE(r.g().GoogleInit);
    EXPECT_EQ(r.g().EventLog, "loadLocalPlayer");
    EXPECT_EQ(r.service.shown, 0);
}

TEST(Leaderboards, ALaterMenuBuildLoadsThePlayerAgainAndSubmitsAgain) {
    Menu r;
    r.d.waitMs(kSettledMs);
    // Changes one lap between two menu builds, to show that the scores are read from the profile
    // afresh: 41.2 has to arrive as 41200.
    r.t.game().profile().set("FastestLap2", 41.2);
    r.service.calls.clear();
    // The menu is left and entered again, because the chain belongs to a menu build. One
    // loadLocalPlayer is expected over both moves, without a second init or login, so the visit to
    // "info" adds nothing.
    for (const char* scene : {scene::info, scene::menu}) {
        r.t.game().gotoScene(scene);
        r.d.waitMs(kSettledMs);
    }
    Calls again = kSubmissions;
    again[1] = "submit brimble.track2 41200";
    EXPECT_EQ(r.service.calls, concat({"loadLocalPlayer"}, again));
}

// The timer and the answers belong to no screen.
TEST(Leaderboards, TheChainRunsOnWhenTheMenuIsLeftAtOnce) {
    Menu r;
    // No time has been waited since start(), so the timer is still pending when the menu goes
    // away.
    r.t.game().gotoScene(scene::info);
    r.d.waitMs(kSettledMs);
    ASSERT_EQ(r.t.pf().scenes.current(), scene::info);
    EXPECT_EQ(r.service.calls, concat({"init", "login", "loadLocalPlayer"}, kSubmissions));
    EXPECT_EQ(r.g().EventLog, "loadLocalPlayer");
}

TEST(Leaderboards, AnInitialisationErrorEndsTheChainButTheIconStillShowsTheBoards) {
    Menu r({.initError = true});
    r.d.waitMs(kSettledMs);
    EXPECT_EQ(r.service.calls, Calls{"init"});
    // GoogleInit is set even though the initialisation failed, while EventLog stays unset. That
    // pair lets the icon through to the boards below.
    EXPECT_TRUE(r.g().GoogleInit);
    EXPECT_FALSE(r.g().EventLog.has_value());

    r.service.calls.clear();
    r.tapIcon();
    // The boards follow the answers to the submissions, so a few frames must pass before shown is
    // read.
    r.d.frames(3);
    EXPECT_EQ(r.alert(), "(no alert)");
    EXPECT_EQ(r.service.calls, kSubmissions);
    EXPECT_EQ(r.service.shown, 1);
}

TEST(Leaderboards, AFailedSignInSubmitsNothingAndTheIconAsksForALogin) {
    Menu r({.loginFails = true, .noPlayer = true});
    r.d.waitMs(kSettledMs);
    EXPECT_EQ(r.service.calls, (Calls{"init", "login", "loadLocalPlayer"}));
    // The chain did call loadLocalPlayer, but without a player EventLog stays at "login", and the
    // icon takes that as not signed in.
    EXPECT_EQ(r.g().EventLog, "login");

    r.tapIcon();
    const platform::AlertDef* shown = r.t.pf().alerts.top();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->title, "Login Required!");
    EXPECT_EQ(shown->message,
              "Please close the app and reopen it to enable Google Play Game Services");
    EXPECT_EQ(shown->buttons, Calls{"Dismiss"});
    // Answers count from 1, so this presses "Dismiss", the one button there is.
    r.t.pf().alerts.answer(1);
    r.d.frames(3);
    EXPECT_EQ(r.service.calls.size(), 3u) << "the tap submits nothing";
    EXPECT_EQ(r.service.shown, 0);
}

// Until the local player is loaded the icon asks for a login; the chain goes on as before.
TEST(Leaderboards, ATapBeforeThePlayerIsLoadedAsksForALogin) {
    for (const char* op : {"init", "loadLocalPlayer"}) {
        SCOPED_TRACE(std::string("held: ") + op);
        auto held = std::make_unique<Holding>(op);
        // Taken before the pointer is moved into Menu; afterwards held is null and this reference
        // is the way to the callbacks.
        Holding& service = *held;
        Menu r(std::move(held));
        r.d.waitMs(kSettledMs);
        // One held answer shows that the chain stands still at the chosen operation and has not
        // gone past it.
        ASSERT_EQ(service.held.size(), 1u);

        r.tapIcon();
        EXPECT_EQ(r.alert(), "Login Required!");
        r.t.pf().alerts.answer(1);

        // Gives the answer the chain waits for. With "init" held, the login, the player and all
        // eight submissions still have to follow within the next frames.
        service.held[0]();
        r.d.frames(3);
        EXPECT_EQ(r.g().EventLog, "loadLocalPlayer");
        EXPECT_EQ(service.calls, concat({"init", "login", "loadLocalPlayer"}, kSubmissions));
        // The refused tap is not remembered: signing in later does not bring up the boards.
        EXPECT_EQ(service.shown, 0);
    }
}

TEST(Leaderboards, TheSignedInTapShowsTheBoardsWhenTheEighthSubmissionAnswers) {
    auto held = std::make_unique<Holding>("submit");
    Holding& service = *held;
    Menu r(std::move(held));
    r.d.waitMs(kSettledMs);
    // The start-up chain has made its own eight submissions by now. Their records and callbacks
    // are dropped unanswered, so that held[0] to held[7] belong to the tap alone.
    service.calls.clear();
    service.held.clear();

    r.tapIcon();
    EXPECT_EQ(r.alert(), "(no alert)");
    EXPECT_TRUE(r.indicator());
    EXPECT_EQ(service.calls, kSubmissions);
    ASSERT_EQ(service.held.size(), 8u);

    // Seven of eight answers must change nothing. As they come in track order, the test does not
    // tell a count of eight from a wait for track 8.
    for (int track = 1; track <= 7; ++track) service.held[track - 1]();
    r.d.frames(3);
    EXPECT_TRUE(r.indicator());
    EXPECT_EQ(service.shown, 0);

    service.held[7]();
    // No frame passes after the last answer, so the indicator has to go and the boards have to
    // open within that callback.
    EXPECT_FALSE(r.indicator());
    EXPECT_EQ(service.shown, 1);
}

}  // namespace
}  // namespace brimble::frontend
