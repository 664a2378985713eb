// What the race lists and the race make of list records no real server sends: karts, paint
// jobs, totals, tracks and lap counts beyond every range. The real server never answers so, so
// a server of the test's own answers every request with one fixed reply.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "race/game.h"
#include "shell/scenenames.h"
#include "support/testgame.h"

namespace brimble::online {
namespace {

using platform::Obj;

// Answers every request with `list`, and a race's download with a short well-formed race.
class FixedServer {
  public:
    explicit FixedServer(std::string list) : list_(std::move(list)) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        bind(fd_, reinterpret_cast<sockaddr*>(&a), n);
        listen(fd_, 8);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~FixedServer() {
        stop_ = true;
        thread_.join();
        close(fd_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  private:
    void serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            int c = accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            // The head, then the body its Content-Length names, so the client sees no reset.
            std::string request;
            char buf[1024];
            size_t want = std::string::npos;
            while (request.size() < want) {
                ssize_t got = read(c, buf, sizeof buf);
                if (got <= 0) break;
                request.append(buf, static_cast<size_t>(got));
                size_t head = request.find("\r\n\r\n");
                if (want == std::string::npos && head != std::string::npos) {
                    size_t at = request.find("Content-Length: ");
                    size_t length = at < head ? std::strtoul(&request[at + 16], nullptr, 10) : 0;
                    want = head + 4 + length;
                }
            }
            bool download = request.find("/trivane/download.php") != std::string::npos;
            std::string body = download ? "0,0,270,0,-1.5,0,270,3,/" : list_;
            std::string reply =
                "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                "\r\nConnection: close\r\n\r\n" + body;
            (void)!write(c, reply.data(), reply.size());
            close(c);
        }
    }
    std::string list_;
    int fd_ = -1, port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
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
