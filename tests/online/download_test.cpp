// The scene "download" against the real game server: the wait before the request, the race
// id sent back as the list gave it, the race handed to "game2", and every failure (a missing
// race, a reply that is not a race file, no server) ending on the hub with the alert and
// OpGame as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/protocol.h"
#include "shell/helpers.h"
#include "shell/scenenames.h"
#include "support/localserver.h"
#include "support/races.h"
#include "support/testgame.h"

namespace brimble::online {
namespace {

constexpr const char* kFailed =
    "Error trying to download the race. Ensure you have a active data connection and try "
    "again.";

// A real race of track 2, as "data.txt" holds one.
const test::RealRace& race() {
    static const test::RealRace race = test::realRace(2, 5, 1);
    return race;
}

// Uploads one race the way a player's game does; its id.
std::string uploadRace(test::LocalServer& server) {
    std::string id = server.upload(server.signUp().account, {.track = 2,
                                                             .kart = 3,
                                                             .time = test::timerText(race().tenths),
                                                             .paint = 2,
                                                             .raceFile = race().file});
    EXPECT_NE(id, "") << "the server refused the race";
    return id;
}

// A game on the hub, about to download the race with the id given.
struct Download {
    test::TestGame t;
    platform::Driver& d = t.driver();
    shell::Globals& g = t.game().g;
    const std::vector<std::string> before = {"earlier", "race"};

    Download(const std::string& base, const std::string& raceId) {
        t.game().settings.GameServerBase = base;
        t.openScreen(scene::multi, {{"Session", 3}, {"CurrentTrack", 2}, {"UserID", 7}});
        g.OpGame = before;
        g.DownloadRace = platform::Value(raceId);
        t.game().gotoScene(scene::download);
        d.frames(1);  // built
    }
    std::string scene() { return t.pf().scenes.current(); }
    size_t downloads() {
        size_t n = 0;
        for (const auto& r : t.pf().http.sent()) n += r.url.find(kDownload) != std::string::npos;
        return n;
    }
    // Runs out the wait, the request and the cross-fade.
    void finish() { d.waitMs(1000 + 400); }

    void expectFailed() {
        auto* a = t.pf().alerts.top();
        ASSERT_TRUE(a);
        EXPECT_EQ(a->title, "Network Error");
        EXPECT_EQ(a->message, kFailed);
        EXPECT_EQ(a->buttons, std::vector<std::string>{"OK"});
        EXPECT_EQ(scene(), scene::multi);
        EXPECT_EQ(g.OpGame, before);
        EXPECT_TRUE(t.pf().device.idleTimer());
        EXPECT_FALSE(t.pf().device.activityIndicator());
    }
};

TEST(Download, WaitsASecondThenHandsTheRaceToTheOnlineRace) {
    test::LocalServer server;
    const std::string id = uploadRace(server);
    Download dl(server.url(), id);
    EXPECT_FALSE(dl.t.pf().device.idleTimer());
    EXPECT_TRUE(dl.t.pf().device.activityIndicator());

    // Nothing leaves before its second, and the back key changes nothing meanwhile.
    dl.d.waitMs(900);
    dl.d.press("escape");
    EXPECT_EQ(dl.downloads(), 0u);
    EXPECT_EQ(dl.scene(), scene::download);

    dl.d.waitMs(150);
    ASSERT_EQ(dl.downloads(), 1u);
    const auto& request = dl.t.pf().http.sent().back();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.url, server.url() + "/trivane/download.php?RaceID=" + id);
    EXPECT_EQ(dl.g.OpGame, shell::splitFields(race().file, ','));
    EXPECT_EQ(dl.g.OpGame.back(), "/");
    dl.d.waitMs(400);
    EXPECT_EQ(dl.scene(), scene::game2);
    EXPECT_FALSE(dl.t.pf().alerts.visible());
}

TEST(Download, EveryFailureEndsOnTheHubWithTheAlertAndTheOldRace) {
    test::LocalServer server;
    uploadRace(server);
    struct Case {
        const char* what;
        std::string base, id;
    } cases[] = {
        // The server answers 404 for an id it does not hold; the id goes out unchanged.
        {"missing race", server.url(), "00012345678901234567"},
        // The health check answers 200 "ok" (what follows "#" is never sent): a reply that is not a
        // race file.
        {"not a race file", server.url() + "/healthz#", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Download dl(c.base, c.id);
        dl.finish();
        ASSERT_EQ(dl.downloads(), 1u);
        EXPECT_EQ(dl.t.pf().http.sent().back().url,
                  c.base + "/trivane/download.php?RaceID=" + c.id);
        dl.expectFailed();
    }
}

TEST(Download, AStoppedServerIsANetworkError) {
    test::LocalServer server;
    const std::string id = uploadRace(server);
    Download dl(server.url(), id);
    server.stop();
    dl.finish();
    dl.expectFailed();
}

// The menu's music stops as the download begins and stays off on the hub after a failure.
TEST(Download, TheMusicStopsForTheDownload) {
    test::TestGame t(test::TestGameOptions{.testSounds = true});
    t.game().settings.GameServerBase = "http://127.0.0.1:1";
    t.start();
    ASSERT_TRUE(t.audio().isPlaying(3));
    t.game().gotoScene(scene::download);
    t.driver().frames(1);
    EXPECT_FALSE(t.audio().isPlaying(3));
    t.driver().waitMs(1400);
    EXPECT_EQ(t.pf().scenes.current(), scene::multi);
    EXPECT_FALSE(t.audio().isPlaying(3));
}

}  // namespace
}  // namespace brimble::online
