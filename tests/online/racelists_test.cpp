// The race lists "downloadrace" and "searchrace" against the real game server, filled with
// races through its own endpoints: paging by the total, track switches, searches, the
// "No Races Found" and "Network Error" replies, and what a pick hands on.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "platform/savebox.h"
#include "shell/scenenames.h"
#include "support/localserver.h"
#include "support/testgame.h"

namespace brimble::online {
namespace {

using platform::Obj;
using platform::Value;
using Profile = test::TestGame::Profile;

// Compared word for word with the alerts: this one belongs to a request that got no answer, the
// next to a search that was answered with no races.
constexpr const char* kLoadFailed = "Error loading data, Please try again.";
constexpr const char* kNoRacesMessage = "No races found with that UserName, Please try again.";

using Race = test::LocalServer::Race;

// The real server, filled as players' games would fill it: sign-ups, names and uploads.
struct Board {
    test::LocalServer server;
    // Filled by player() and read by upload(). The number stays text, exactly as the sign-up
    // returned it.
    std::map<std::string, std::string> accounts;  // name -> account number

    void player(const std::string& name) {
        auto p = server.signUp(name);
        EXPECT_EQ(p.name, name) << "the server refused the name";
        accounts[name] = p.account;
    }
    // The new race's id.
    std::string upload(const std::string& name, const Race& r) {
        // at() throws for a name that has not gone through player(), so sign-up has to come before
        // the first upload.
        std::string id = server.upload(accounts.at(name), r);
        EXPECT_NE(id, "") << "the server refused the race";
        return id;
    }
};

std::string racer(int i) {
    // Not `"P" + std::to_string(i)`: GCC 12 at -O3 takes that for an overlapping copy and raises
    // a false -Wrestrict.
    return std::string("P").append(std::to_string(i));
}

// Eleven players on track 3 (5 laps, P1 fastest), ten of them on track 4, five on track 5, at
// times the server takes for real races there (from 101.5 s); "Searcher" has eleven races on
// tracks 1, 2, 6 and 7 (none on track 6 over 3 laps), "Solo" one race on track 6 over 3 laps.
struct SeededBoard : Board {
    // Ids the server gave at upload, kept so that the tests of a pick can compare what the list
    // hands on with them.
    std::string soloRace, p2Track4Race;
    SeededBoard() {
        for (int i = 1; i <= 11; ++i) {
            player(racer(i));
            // Times rise with i, so the rank on a track equals the player's number: P1 has 101.5
            // s, shown as "1m 41.5s", and P11 has 111.5 s, shown as "1m 51.5s".
            std::string time = std::to_string(100 + i) + ".5";
            upload(racer(i), {.track = 3,
                              .kart = i % 9 + 1,
                              .time = time,
                              .side = 2 - i % 2,
                              .paint = i % 5 + 1});
            // The totals sit on the page limits at five rows a page: eleven races give pages of 5,
            // 5 and 1, ten give two full pages, five give a single full one. Changing these counts
            // breaks the paging tests.
            if (i <= 10) {
                std::string id =
                    upload(racer(i), {.track = 4, .kart = 5, .time = time, .side = 2, .paint = 3});
                if (i == 2) p2Track4Race = id;
            }
            if (i <= 5) upload(racer(i), {.track = 5, .time = time});
        }
        // A race on the same track over another lap count: the list of track 3 over 5 laps must
        // still hold eleven.
        upload(racer(1), {.track = 3, .laps = 3});
        player("Searcher");
        // Four tracks by three lap counts, less the one left out, make 11 races and so three
        // pages. The gap at track 6 over 3 laps leaves that list to Solo's race alone.
        for (int track : {1, 2, 6, 7})
            for (int laps : {3, 5, 7})
                if (track != 6 || laps != 3)
                    upload("Searcher", {.track = track, .laps = laps, .time = "150.4"});
        player("Solo");
        soloRace = upload(
            "Solo", {.track = 6, .laps = 3, .kart = 7, .time = "95.3", .side = 2, .paint = 4});
    }
};

// Built at the first call and then shared by the tests that call it, which saves repeating the
// sign-ups and uploads. Tests using it must leave its races and its server as they are; those that
// stop the server make a Board of their own.
SeededBoard& seeded() {
    static SeededBoard board;
    return board;
}

// A player's game on a list screen.
struct List {
    test::TestGame t;
    // Refers into t, so t has to stay declared before it: members are initialised in the order of
    // their declaration.
    platform::Driver& d = t.driver();

    List(Board& board, const char* screen, const Profile& profile = {}) {
        // The address must be set before the screen opens, because the track list sends its first
        // request on opening.
        t.game().settings.GameServerBase = board.server.url();
        Profile p = {{"UserID", 7}, {"UserName", "Me"}, {"Session", 3}};
        p.insert(p.end(), profile.begin(), profile.end());
        t.openScreen(screen, p);
    }

    std::string scene() { return t.pf().scenes.current(); }
    const auto& sent() { return t.pf().http.sent(); }
    std::string lastBody() { return sent().empty() ? "(none)" : sent().back().body; }
    double alpha(Obj o) { return t.pf().display.effectiveAlpha(o.handle()); }

    // The texts shown on row r (1-5), left to right; none when the row is hidden.
    std::vector<std::string> row(int r) {
        // A row is recognised by its exact height: rows 1 to 5 lie at y = 120, 158, 196, 234 and
        // 272. Moving the rows on the screen means changing this and tapRow() together.
        std::vector<Obj> texts;
        for (Obj o : d.all())
            if (o->kind == platform::Kind::Text && o->y == 120 + 38 * (r - 1) && alpha(o) > 0)
                texts.push_back(o);
        // Sorted by x so that the result follows the screen and not the order in which the objects
        // are listed.
        std::sort(texts.begin(), texts.end(), [](Obj a, Obj b) { return a->x < b->x; });
        std::vector<std::string> out;
        for (Obj o : texts) out.push_back(o->text);
        return out;
    }
    // Taps a place and not an object, so it can also aim at a row that is hidden.
    void tapRow(int r) { d.tap(150, 120 + 38 * (r - 1)); }
    // Previous, first, next and last page.
    std::array<double, 4> paging() {
        std::array<double, 4> a{};
        const char* images[] = {"images/butup.png", "images/butup2.png", "images/butdown.png",
                                "images/butdown2.png"};
        // 1 means open and 0.5 dimmed. The order of the four matches the constants kAllDim,
        // kForward, kBack and kBoth.
        for (int i = 0; i < 4; ++i) a[i] = d.findByImage(images[i])->alpha;
        return a;
    }
    // Success means that the picture was found and tapped, not that the button acted: tests tap
    // dimmed buttons through here too and then look at the requests sent.
    void tap(const std::string& image) { ASSERT_TRUE(d.tapOn(d.findByImage(image))) << image; }
    void next() { tap("images/butdown.png"); }
    void last() { tap("images/butdown2.png"); }
    void previous() { tap("images/butup.png"); }
    void first() { tap("images/butup2.png"); }
    void trackIcon(int track) { tap("images/track" + std::to_string(track) + "icon.png"); }

    void search(const std::string& name) {
        // Emptied first, since a second search in the same test would otherwise be typed after the
        // first name. The focus is needed because typeText names no field.
        t.pf().fields.setText(t.field(), "");
        t.pf().fields.focus(t.field());
        t.pf().fields.typeText(name);
        tap("images/butsearcher.png");
    }
    double saved(const char* key) {
        // Opens the file afresh instead of asking the running game, so a value counts only once it
        // has been written to disk. A missing key or one that is no number gives -1.
        platform::SaveBox box(t.dataDir() / "scores.json", "scores");
        auto v = box.get(key);
        return v ? v->numberOr(-1) : -1;
    }
};

using Alphas = std::array<double, 4>;
constexpr Alphas kAllDim = {0.5, 0.5, 0.5, 0.5}, kForward = {0.5, 0.5, 1, 1}, kBoth = {1, 1, 1, 1},
                 kBack = {1, 1, 0.5, 0.5};

TEST(TrackList, OpensOnTheStoredTrackAndPagesThroughElevenRaces) {
    List l(seeded(), scene::downloadrace, {{"CurrentTrack", 3}, {"NumLapsMulti", 5}});
    EXPECT_EQ(l.sent().back().url, l.t.game().settings.GameServerBase + "/trivane/getraces.php");
    EXPECT_EQ(l.lastBody(), "CurrentTrack=3&NumLaps=5&Page=1");
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(l.row(r), (std::vector<std::string>{std::to_string(r), racer(r),
                                                      "1m " + std::to_string(40 + r) + ".5s"}));
    EXPECT_EQ(l.paging(), kForward);
    EXPECT_FALSE(l.t.pf().device.activityIndicator());

    l.next();
    // Row numbers run on across pages: (page - 1) x 5 + row, so page 2 begins with 6 and ends with
    // 10.
    EXPECT_EQ(l.lastBody(), "CurrentTrack=3&NumLaps=5&Page=2");
    EXPECT_EQ(l.row(1), (std::vector<std::string>{"6", "P6", "1m 46.5s"}));
    // Indexing an empty vector is undefined, so the test stops here if the row is hidden.
    ASSERT_FALSE(l.row(5).empty());
    EXPECT_EQ(l.row(5)[0], "10");
    EXPECT_EQ(l.paging(), kBoth) << "11 races: page 2 of 3";

    l.last();
    EXPECT_EQ(l.lastBody(), "CurrentTrack=3&NumLaps=5&Page=3");
    EXPECT_EQ(l.row(1), (std::vector<std::string>{"11", "P11", "1m 51.5s"}));
    for (int r = 2; r <= 5; ++r) EXPECT_TRUE(l.row(r).empty()) << r;
    EXPECT_EQ(l.paging(), kBack);

    // Dimmed buttons and hidden rows take no taps.
    const size_t sent = l.sent().size();
    l.next();
    l.last();
    l.tapRow(4);
    // Gives a wrongly accepted pick the time to change the scene before the scene is checked.
    l.d.waitMs(400);
    EXPECT_EQ(l.sent().size(), sent);
    EXPECT_EQ(l.scene(), scene::downloadrace);

    l.first();
    EXPECT_EQ(l.lastBody(), "CurrentTrack=3&NumLaps=5&Page=1");
    ASSERT_FALSE(l.row(1).empty());
    EXPECT_EQ(l.row(1)[1], "P1");
    EXPECT_EQ(l.paging(), kForward);
}

TEST(TrackList, ThePagingButtonsFollowTheTotal) {
    struct Case {
        int track, races;
        Alphas page1, page2;  // page 2 only where next is open
    } cases[] = {{4, 10, kForward, kBack}, {5, 5, kAllDim, kAllDim}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.races);
        List l(seeded(), scene::downloadrace, {{"CurrentTrack", c.track}});
        EXPECT_EQ(l.paging(), c.page1);
        // Tapped in both cases. With ten races it leads to page 2, the last; with five the button
        // is dimmed, so page 1 and its row number 1 stay.
        l.next();
        EXPECT_EQ(l.paging(), c.page2);
        ASSERT_FALSE(l.row(1).empty());
        EXPECT_EQ(l.row(1)[0], c.races > 5 ? "6" : "1");
    }
}

TEST(TrackList, ATrackTapAsksForItsFirstPageAndNoRacesHideTheRowsOnly) {
    List l(seeded(), scene::downloadrace, {{"CurrentTrack", 3}});
    l.next();
    ASSERT_EQ(l.paging(), kBoth);

    l.trackIcon(4);
    EXPECT_EQ(l.lastBody(), "CurrentTrack=4&NumLaps=5&Page=1");
    EXPECT_EQ(l.row(1), (std::vector<std::string>{"1", "P1", "1m 41.5s"}));
    EXPECT_EQ(l.paging(), kForward);
    for (int t = 1; t <= 8; ++t)
        EXPECT_EQ(l.d.findByImage("images/track" + std::to_string(t) + "title.png")->alpha,
                  t == 4 ? 1 : 0)
            << t;

    // Nobody has uploaded a race on track 8. An empty track list hides its rows without an alert,
    // unlike an empty search, and leaves the paging buttons untouched.
    l.trackIcon(8);
    EXPECT_EQ(l.lastBody(), "CurrentTrack=8&NumLaps=5&Page=1");
    for (int r = 1; r <= 5; ++r) EXPECT_TRUE(l.row(r).empty()) << r;
    EXPECT_EQ(l.paging(), kForward) << "as they were for track 4";
    EXPECT_FALSE(l.t.pf().alerts.visible());
}

TEST(TrackList, APickHandsOnTheRaceAsReceivedAndStoresItsTrack) {
    SeededBoard& board = seeded();
    List l(board, scene::downloadrace, {{"CurrentTrack", 3}, {"NumLapsMulti", 5}});
    l.trackIcon(4);
    // Row 2 is P2's race, the second fastest at 102.5 s, uploaded with kart 5, side 2 and paint 3.
    // The list was opened on track 3, so a saved 4 can only come from the pick.
    l.tapRow(2);
    auto& g = l.t.game().g;
    ASSERT_TRUE(g.DownloadRace);
    EXPECT_EQ(*g.DownloadRace, Value(board.p2Track4Race));
    EXPECT_EQ(g.OtherCar, Value("5"));
    EXPECT_EQ(g.SideID, Value("2"));
    EXPECT_EQ(g.OtherColor, Value("3"));
    EXPECT_EQ(l.saved("CurrentTrack"), 4);
    EXPECT_EQ(l.saved("NumLapsMulti"), 5);
    l.d.waitMs(400);
    EXPECT_EQ(l.scene(), scene::download);
}

TEST(TrackList, AFailedRequestKeepsTheRowsAndPutsThePagingBack) {
    Board board;
    // Six races make two pages, with P6 alone on the second.
    for (int i = 1; i <= 6; ++i) {
        board.player(racer(i));
        board.upload(racer(i), {.track = 3, .time = std::to_string(100 + i) + ".5"});
    }
    List l(board, scene::downloadrace, {{"CurrentTrack", 3}});
    l.next();
    ASSERT_EQ(l.paging(), kBack);
    board.server.stop();

    // The request for page 1 fails, so the rows, the buttons and the page number must all be those
    // of page 2 again.
    l.previous();
    EXPECT_EQ(l.t.alertTitle(), "Network Error");
    EXPECT_EQ(l.t.alertMessage(), kLoadFailed);
    EXPECT_EQ(l.t.pf().alerts.top()->buttons, std::vector<std::string>{"OK"});
    l.t.pf().alerts.answer(1);
    EXPECT_EQ(l.row(1), (std::vector<std::string>{"6", "P6", "1m 46.5s"}));
    EXPECT_EQ(l.paging(), kBack);
    EXPECT_FALSE(l.t.pf().device.activityIndicator());

    // The page was put back to 2, so previous asks for page 1.
    ASSERT_TRUE(board.server.start());
    // Read again after the restart, so the test does not depend on the server coming back at the
    // same address.
    l.t.game().settings.GameServerBase = board.server.url();
    l.previous();
    EXPECT_EQ(l.lastBody(), "CurrentTrack=3&NumLaps=5&Page=1");
    ASSERT_FALSE(l.row(1).empty());
    EXPECT_EQ(l.row(1)[1], "P1");

    // The icons show the tapped track, the rows still the races of track 3: a pick races
    // them where they were recorded.
    board.server.stop();
    l.trackIcon(5);
    EXPECT_EQ(l.t.alertTitle(), "Network Error");
    l.t.pf().alerts.answer(1);
    ASSERT_FALSE(l.row(1).empty());
    EXPECT_EQ(l.row(1)[1], "P1");
    l.tapRow(1);
    // The stored track comes from the picked race's own record and not from the icon tapped last,
    // which was 5.
    EXPECT_EQ(l.saved("CurrentTrack"), 3);
}

TEST(TrackList, WithoutAServerTheListOpensEmptyWithTheAlert) {
    Board board;
    board.server.stop();
    List l(board, scene::downloadrace);
    EXPECT_EQ(l.t.alertTitle(), "Network Error");
    EXPECT_EQ(l.t.alertMessage(), kLoadFailed);
    EXPECT_TRUE(l.row(1).empty());
    // No reply has brought a total yet, so there is no page to go to.
    EXPECT_EQ(l.paging(), kAllDim);
    l.t.pf().alerts.answer(1);
    l.d.press("escape");
    l.d.waitMs(400);
    EXPECT_EQ(l.scene(), scene::multi);
}

TEST(SearchList, NothingIsAskedBeforeTheSearchAndTheNameIsSentCleaned) {
    List l(seeded(), scene::searchrace);
    // Opening may send other requests, so just the two list endpoints are ruled out: "races.php"
    // is part of both getraces.php and searchraces.php.
    for (const auto& r : l.sent()) EXPECT_EQ(r.url.find("races.php"), std::string::npos) << r.url;
    ASSERT_NE(l.t.field(), 0u);
    EXPECT_EQ(l.t.pf().fields.text(l.t.field()), "");
    EXPECT_EQ(l.t.pf().fields.focused(), 0u);

    // The keyboard's done key only closes the keyboard.
    l.t.pf().fields.focus(l.t.field());
    l.t.pf().fields.typeText("Se'arch,er&");
    const size_t sent = l.sent().size();
    l.d.press("return");
    EXPECT_EQ(l.t.pf().fields.focused(), 0u);
    EXPECT_EQ(l.sent().size(), sent);

    l.tap("images/butsearcher.png");
    EXPECT_EQ(l.sent().back().url, l.t.game().settings.GameServerBase + "/trivane/searchraces.php");
    EXPECT_EQ(l.lastBody(), "UserName=Searcher&Page=1");
    // The cleaned name is also written back into the field, so the player sees what was searched
    // for.
    EXPECT_EQ(l.t.pf().fields.text(l.t.field()), "Searcher");
    // A search list shows the track where the track list shows the row number. 150.4 s reads as 2
    // min 30.4 s.
    EXPECT_EQ(l.row(1), (std::vector<std::string>{"Track: 1", "Searcher", "2m 30.4s"}));
    EXPECT_EQ(l.paging(), kForward);

    l.last();
    EXPECT_EQ(l.lastBody(), "UserName=Searcher&Page=3");
    ASSERT_FALSE(l.row(1).empty());
    EXPECT_EQ(l.row(1)[0], "Track: 7");
    EXPECT_TRUE(l.row(2).empty());

    // A new search starts on page 1 of the new name.
    l.search("Solo");
    // The list stood on page 3 of Searcher's races; keeping that page would ask for a page Solo
    // does not have.
    EXPECT_EQ(l.lastBody(), "UserName=Solo&Page=1");
    EXPECT_EQ(l.row(1), (std::vector<std::string>{"Track: 6", "Solo", "1m 35.3s"}));
    EXPECT_EQ(l.paging(), kAllDim);
}

TEST(SearchList, AnUnknownOrEmptyNameFindsNoRaces) {
    for (const char* name : {"Nobody", "", "&/,"}) {
        SCOPED_TRACE(name);
        List l(seeded(), scene::searchrace);
        // Fills row 1 first, so that its being empty later is the work of the second search.
        l.search("Solo");
        ASSERT_FALSE(l.row(1).empty());
        l.search(name);
        // "&/," is cleaned to nothing, so it sends the same empty name as "", and the request
        // still goes out. For "" name[0] reads the closing zero, which is valid.
        EXPECT_EQ(l.lastBody(),
                  std::string("UserName=") + (name[0] == 'N' ? name : "") + "&Page=1");
        EXPECT_EQ(l.t.alertTitle(), "No Races Found");
        EXPECT_EQ(l.t.alertMessage(), kNoRacesMessage);
        EXPECT_TRUE(l.row(1).empty());
    }
}

TEST(SearchList, APickStoresTrackAndLapsSoTheTrackListOpensOnThem) {
    SeededBoard& board = seeded();
    // Opened on track 1 over 5 laps, both different from Solo's race, so the 6 and 3 saved below
    // show that the pick stored them.
    List l(board, scene::searchrace, {{"CurrentTrack", 1}, {"NumLapsMulti", 5}});
    l.search("Solo");
    l.tapRow(1);
    auto& g = l.t.game().g;
    EXPECT_EQ(g.DownloadRace, Value(board.soloRace));
    EXPECT_EQ(g.OtherCar, Value("7"));
    EXPECT_EQ(g.SideID, Value("2"));
    EXPECT_EQ(g.OtherColor, Value("4"));
    EXPECT_EQ(l.saved("CurrentTrack"), 6);
    EXPECT_EQ(l.saved("NumLapsMulti"), 3);
    EXPECT_EQ(l.t.field(), 0u) << "removed as the list is left";
    l.d.waitMs(400);
    EXPECT_EQ(l.scene(), scene::download);

    // No track or lap count is passed along: the track list has to find them in what the pick
    // stored.
    l.t.game().gotoScene(scene::downloadrace);
    l.d.waitMs(400);
    EXPECT_EQ(l.lastBody(), "CurrentTrack=6&NumLaps=3&Page=1");
    EXPECT_EQ(l.row(1), (std::vector<std::string>{"1", "Solo", "1m 35.3s"}));
}

TEST(SearchList, EveryWayBackRemovesTheField) {
    for (const char* way : {"images/butbacksmall.png", "escape"}) {
        SCOPED_TRACE(way);
        List l(seeded(), scene::searchrace);
        if (std::string(way) == "escape")
            l.d.press(way);
        else
            l.tap(way);
        // Checked before the wait: the field must go at the tap or key press itself, not when the
        // next scene is shown.
        EXPECT_EQ(l.t.field(), 0u);
        l.d.waitMs(400);
        EXPECT_EQ(l.scene(), scene::multi);
    }
}

TEST(SearchList, WithoutAServerASearchShowsTheNetworkError) {
    Board board;
    board.server.stop();
    // Opening raises no alert even with the server stopped, as this list asks nothing until a
    // search. The alert below therefore belongs to the search, which must also switch the activity
    // indicator off when it fails.
    List l(board, scene::searchrace);
    l.search("Solo");
    EXPECT_EQ(l.t.alertTitle(), "Network Error");
    EXPECT_EQ(l.t.alertMessage(), kLoadFailed);
    EXPECT_FALSE(l.t.pf().device.activityIndicator());
}

}  // namespace
}  // namespace brimble::online
