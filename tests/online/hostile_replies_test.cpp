// What the race lists and the race make of list records no real server sends: karts, paint
// jobs, totals, tracks and lap counts beyond every range. The real server never answers so, so
// a server of the test's own answers every request with one fixed reply.
#include <gtest/gtest.h>

#include <string>

#include "race/game.h"
#include "shell/scenenames.h"
#include "support/stubserver.h"
#include "support/testgame.h"

namespace brimble::online {
namespace {

using platform::Obj;

// Answers every request with `list`, and a race's download with a short well-formed race.
class FixedServer : public test::StubServer {
  public:
    explicit FixedServer(std::string list)
        : StubServer([list = std::move(list)](const std::string& request) {
              bool download = request.find("/trivane/download.php") != std::string::npos;
              return Reply{.body = download ? "0,0,270,0,-1.5,0,270,3,/" : list};
          }) {}
};

// One race record: id 1, 80.5 s, side 1, by "Big".
std::string record(const std::string& track, const std::string& laps, const std::string& kart,
                   const std::string& total, const std::string& paint) {
    return "1," + track + "," + "80.5," + laps + "," + kart + ",2026-01-01,1,Big," + total + "," +
           paint;
}

// A player's game on a list screen of `server`, on track 1 over 5 laps.
struct Player {
    test::TestGame t;
    platform::Driver& d = t.driver();

    Player(const FixedServer& server, const char* screen) {
        t.game().settings.GameServerBase = server.url();
        t.openScreen(screen,
                     {{"UserID", 7}, {"Session", 3}, {"CurrentTrack", 1}, {"NumLapsMulti", 5}});
    }
    const std::string& lastBody() { return t.pf().http.sent().back().body; }
    // The kart picture of row 1 and the sequence it shows.
    std::string rowKart() {
        for (Obj o : d.all())
            if (o->kind == platform::Kind::Sprite && o->y == 120 && o->alpha > 0)
                return o->sheet->sequences[static_cast<size_t>(o->sequence)].name;
        return "(none)";
    }
    // The number shown in front of row 1 of a track list.
    std::string rowNumber() {
        for (Obj o : d.all())
            if (o->kind == platform::Kind::Text && o->y == 120 && o->x < 60) return o->text;
        return "(none)";
    }
    void tap(const std::string& image) { ASSERT_TRUE(d.tapOn(d.findByImage(image))) << image; }
};

TEST(HostileReplies, ListNumbersBeyondEveryRangeShowAsTheNearestKartAndPageAsFarAsRowsCount) {
    struct Case {
        const char *kart, *paint, *total;
        const char* shownKart;
        double forward;           // alpha of the next and last buttons
        const char* lastRequest;  // the body the last button sends; "" when it is dim
        const char* lastRow;      // the first row number of that page
    } cases[] = {
        {"1e300", "1e300", "7", "12", 1, "CurrentTrack=1&NumLaps=5&Page=2", "6"},
        {"-1e300", "-1e300", "1e300", "1", 1, "CurrentTrack=1&NumLaps=5&Page=429496729",
         "2147483641"},
        {"1e9", "3", "1e10", "12", 1, "CurrentTrack=1&NumLaps=5&Page=429496729", "2147483641"},
        {"7", "1e999", "5", "7", 0.5, "", ""},
    };
    for (const Case& c : cases) {
        FixedServer server(record("1", "5", c.kart, c.total, c.paint));
        Player p(server, scene::downloadrace);
        SCOPED_TRACE(std::string("kart ") + c.kart + ", total " + c.total);
        EXPECT_EQ(p.rowKart(), c.shownKart);
        EXPECT_EQ(p.d.findByImage("images/butdown2.png")->alpha, c.forward);
        if (!*c.lastRequest) continue;
        p.tap("images/butdown2.png");
        p.d.frames(2);
        EXPECT_EQ(p.lastBody(), c.lastRequest);
        EXPECT_EQ(p.rowNumber(), c.lastRow);
    }
}

TEST(HostileReplies, APickedRaceOfAnyKartTrackOrLapCountIsRacedOnWhatTheGameHas) {
    struct Case {
        const char *track, *laps, *kart;
        int racedTrack, racedLaps;
        const char* opponentSheet;
    } cases[] = {
        {"1e300", "1e300", "1e300", 1, 5, "images/kart9.png"},
        {"-4", "4", "-1e300", 1, 5, "images/kart1.png"},
        {"2.5", "0", "3", 1, 5, "images/kart3.png"},
        {"6", "7", "5", 6, 7, "images/kart5.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("track ") + c.track + ", laps " + c.laps + ", kart " + c.kart);
        FixedServer server(record(c.track, c.laps, c.kart, "1", "1"));
        Player p(server, scene::searchrace);
        p.t.pf().fields.setText(p.t.field(), "Big");
        p.tap("images/butsearcher.png");
        p.d.frames(2);
        p.d.tap(150, 120);
        for (int f = 0; f < 120 && p.t.pf().scenes.current() != scene::game2; ++f) p.d.frames(1);
        ASSERT_EQ(p.t.pf().scenes.current(), scene::game2);
        auto& race = *static_cast<race::RaceScene*>(p.t.pf().scenes.currentScene());
        EXPECT_EQ(race.track, c.racedTrack);
        EXPECT_EQ(race.numLaps, c.racedLaps);
        EXPECT_EQ(race.opponents[0]->sheet->image, c.opponentSheet);
    }
}

}  // namespace
}  // namespace brimble::online
