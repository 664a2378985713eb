// The whole online game as two players on one machine play it against the real server,
// through taps on the game's own screens: the first signs up, names itself, creates a race
// driven by the computer player at the player's keys, uploads it, finds it on the track's
// leaderboard and mails the challenge; the second searches the first's name, downloads that
// race, races against it and, faster than its own last upload, sees the result screen
// upload the new race by itself.
#include <gtest/gtest.h>

#include "race/computerplayer.h"
#include "shell/helpers.h"
#include "shell/scenenames.h"
#include "support/localserver.h"

namespace brimble::test {
namespace {

constexpr double kCrossFadeMs = 400;

struct Player {
    TestGame t;
    platform::Driver& d = t.driver();

    explicit Player(const LocalServer& server) {
        t.game().settings.GameServerBase = server.url();
        t.start();
        d.waitMs(1600);  // the menu's entry slide
    }
    std::string on() { return t.pf().scenes.current(); }
    void tap(const std::string& image, double settleMs = kCrossFadeMs) {
        platform::Obj o = d.findByImage(image, t.pf().scenes.view());
        ASSERT_TRUE(o.alive()) << image << " not on " << on() << "\n" << d.dump();
        d.tapOn(o);
        d.waitMs(settleMs);
    }
    void tapText(const std::string& text) {
        platform::Obj o = d.findByText(text, t.pf().scenes.view());
        ASSERT_TRUE(o.alive()) << "\"" << text << "\" not on " << on() << "\n" << d.dump();
        d.tapOn(o);
        d.waitMs(kCrossFadeMs);
    }
    // Empties the screen's one field and types into it, as the player would.
    void type(const std::string& text) {
        platform::FieldId f = t.field();
        ASSERT_NE(f, 0u) << "no text field on " << on();
        auto box = t.pf().fields.box(f);
        ASSERT_TRUE(box);
        d.tap(box->x, box->y);
        while (!t.pf().fields.text(f).empty()) d.press("backspace");
        d.typeText(text);
    }
    double number(const char* key) { return t.game().profileNumber(key, -1); }
    std::string text(const char* key) {
        auto v = t.game().profile().get(key);
        return v && v->isText() ? v->text() : "";
    }
    // From a screen that leads into a race: race it to its end with the computer player.
    void race() {
        int frames = race::driveRaceToEnd(t.pf(), 30 * 400);
        ASSERT_LT(frames, 30 * 400) << "the race did not end";
    }
};

TEST(OnlineGame, TwoPlayersCreateFindDownloadRaceAndUploadThroughTheScreens) {
    LocalServer server;
    ASSERT_TRUE(server.running());

    // The first player: sign-up on the first visit, a name with a comma cleaned out.
    Player sam(server);
    sam.tap("images/butmulti.png");
    ASSERT_EQ(sam.on(), scene::signup);
    EXPECT_GT(sam.number("UserID"), 0) << "the account is stored at once";
    sam.type("Speedy, Sam");
    sam.tap("images/butupdatesmall.png");
    ASSERT_EQ(sam.on(), scene::multi);
    EXPECT_EQ(sam.text("UserName"), "Speedy Sam");
    EXPECT_TRUE(sam.d.findByText("Username: Speedy Sam").alive());

    // Creates a race on the track shown and uploads it.
    sam.tap("images/butcreate.png");
    ASSERT_EQ(sam.on(), scene::selecttrack2);
    EXPECT_EQ(sam.number("Session"), 4);
    sam.tap("images/butstartcreate.png", 0);
    sam.race();
    sam.d.waitMs(kCrossFadeMs);
    ASSERT_EQ(sam.on(), scene::uploadcomplete) << sam.t.alertTitle();
    double track = sam.number("CurrentTrack"), laps = sam.number("NumLapsMulti");
    std::string slot = laps == 3 ? "C" : laps == 5 ? "B" : "A";
    double created = sam.number(("OnlineTimes" + slot + shell::numText(track)).c_str());
    EXPECT_LT(created, 300) << "the uploaded time is kept";

    // The challenge mail names the user name to search for.
    sam.tap("images/butemail.png", 100);
    ASSERT_EQ(sam.t.pf().device.openedUrls().size(), 1u);
    const std::string& mail = sam.t.pf().device.openedUrls().back();
    EXPECT_EQ(mail.rfind("mailto:?subject=", 0), 0u) << mail;
    EXPECT_NE(mail.find("Speedy%20Sam"), std::string::npos) << mail;

    // The race is on page 1 of the track's leaderboard.
    sam.tap("images/butmenu.png");
    ASSERT_EQ(sam.on(), scene::multi);
    sam.tap("images/butdownload.png");
    ASSERT_EQ(sam.on(), scene::downloadrace);
    EXPECT_TRUE(sam.d.findByText("Speedy Sam").alive()) << sam.d.dump();

    // The second player finds the first by name and races the downloaded race.
    Player ann(server);
    ann.tap("images/butmulti.png");
    ASSERT_EQ(ann.on(), scene::signup);
    ann.type("Ann");
    ann.tap("images/butupdatesmall.png");
    ASSERT_EQ(ann.on(), scene::multi);
    ann.tap("images/butsearch.png");
    ASSERT_EQ(ann.on(), scene::searchrace);
    ann.type("Speedy Sam");
    ann.tap("images/butsearcher.png", 100);
    ann.tapText("Speedy Sam");
    ASSERT_EQ(ann.on(), scene::download);
    EXPECT_EQ(ann.number("CurrentTrack"), track);
    EXPECT_EQ(ann.number("NumLapsMulti"), laps);
    ann.d.waitMs(400);  // 800 ms after the pick
    EXPECT_EQ(ann.on(), scene::download) << "the download waits its second first";
    ann.race();
    EXPECT_GT(ann.t.game().g.OpGame.size(), 4u) << "raced against the downloaded race";
    ann.d.waitMs(1000);  // the way-station
    ASSERT_EQ(ann.on(), scene::raceover2);
    ann.d.waitMs(500);
    double uploaded = ann.number(("OnlineTimes" + slot + shell::numText(track)).c_str());
    EXPECT_EQ(uploaded, ann.t.game().g.FinalTime) << "the new online best went up by itself";
    ann.tap("images/butemail.png", 100);
    EXPECT_EQ(ann.t.pf().device.openedUrls().size(), 1u);

    // Both races are now on the track's leaderboard.
    std::string list =
        server.post("getraces.php", "CurrentTrack=" + shell::numText(track) +
                                        "&NumLaps=" + shell::numText(laps) + "&Page=1");
    EXPECT_NE(list.find("Speedy Sam"), std::string::npos) << list;
    EXPECT_NE(list.find("Ann"), std::string::npos) << list;
}

}  // namespace
}  // namespace brimble::test
