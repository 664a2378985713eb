// The server's replies as the online screens read them. A loopback server of the harness's own
// answers every request of the real game with the input (status 200), and the screens go on
// as a player would take them:
// - "signup": the account reply (readAccount), the account and name stored and shown;
// - "downloadrace" and "searchrace": the list reply (readRaceList, pageCount) filling the rows
//   and the paging, the last page asked for when there is one, then the first race picked; its
//   download is answered with a well-formed race, so the race "game2" is built on the picked
//   record's kart, paint job and side (and, from a search, its track and lap count);
// - "download": the input itself as the race file (readRaceFile), raced when it is one.
// The readers' promises are checked on the input directly as well.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

#include "headless.h"
#include "online/protocol.h"
#include "race/game.h"
#include "shell/scenenames.h"

namespace {

using namespace brimble;

// A well-formed race file of a few samples: what the download of a picked race gets.
constexpr const char* kSomeRace = "0,0,270,0,-1.5,0,270,3,-3,0.5,271.25,6,-4.5,1,272.5,8,/";

// Answers every request with one body; the download of a race gets `race` when set.
class StubServer {
  public:
    StubServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        fuzz::check(listener_ >= 0);
        int on = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        fuzz::check(::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0);
        fuzz::check(::listen(listener_, 16) == 0);
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
        thread_.detach();
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    void answer(std::string body, std::string race) {
        std::lock_guard lock(mutex_);
        body_ = std::move(body);
        race_ = std::move(race);
    }

  private:
    void serve() {
        for (;;) {
            int c = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            std::string request = readRequest(c);
            std::string body;
            {
                std::lock_guard lock(mutex_);
                bool download = request.find("/trivane/download.php") != std::string::npos;
                body = download && !race_.empty() ? race_ : body_;
            }
            std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
                                body;
            for (size_t done = 0; done < reply.size();) {
                ssize_t n = ::send(c, reply.data() + done, reply.size() - done, MSG_NOSIGNAL);
                if (n <= 0) break;
                done += static_cast<size_t>(n);
            }
            ::close(c);
        }
    }

    // The head and as much of the body as its Content-Length names.
    static std::string readRequest(int c) {
        std::string in;
        char buf[4096];
        size_t want = std::string::npos;
        while (in.size() < want) {
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            in.append(buf, static_cast<size_t>(n));
            if (want == std::string::npos) {
                size_t head = in.find("\r\n\r\n");
                if (head == std::string::npos) continue;
                size_t length = 0;
                size_t at = in.find("Content-Length: ");
                if (at != std::string::npos && at < head)
                    length = std::strtoul(in.c_str() + at + 16, nullptr, 10);
                want = head + 4 + length;
            }
        }
        return in;
    }

    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::string body_, race_;
};

// The HTTP client keeps every request it sent for the test driver, about a kilobyte an input
// here: a game lives for this many inputs, then a new one starts.
constexpr int kInputsPerGame = 10000;

struct Session {
    StubServer server;
    std::unique_ptr<fuzz::HeadlessGame> game;
    int inputs = 0;

    Session() { renew(); }
    void renew() {
        shell::Settings settings = fuzz::offlineSettings();
        settings.GameServerBase = server.url();
        game.reset();
        game = std::make_unique<fuzz::HeadlessGame>(fuzz::freshFolder("replies"), settings);
        game->start();
    }
    void next() {
        if (++inputs % kInputsPerGame == 0) renew();
    }

    // Waits out the cross-fade of a move the game made itself.
    void settle() { game->driver.waitMs(platform::kCrossFadeMs + 40); }
    void closeAlerts() {
        for (int i = 0; i < 8 && game->pf.alerts.top(); ++i) {
            game->pf.alerts.answer(0);
            game->driver.frames(1);
        }
    }
    const std::string& current() { return game->pf.scenes.current(); }
    race::RaceScene* raceOnShow() {
        return current() == scene::game2
                   ? static_cast<race::RaceScene*>(game->pf.scenes.currentScene())
                   : nullptr;
    }
    // A few frames of the race that was built on what the replies handed on.
    void raceBriefly() {
        if (raceOnShow()) game->driver.frames(4);
    }
    void home() {
        closeAlerts();
        game->open(scene::menu);
        game->forgetAudio();
    }
};

void checkReaders(const std::string& text) {
    if (auto account = online::readAccount(text)) fuzz::check(std::isfinite(account->userId));
    auto races = online::readRaceList(text);
    for (const auto& r : races) fuzz::check(r.raceId.find('/') == std::string::npos);
    int pages = online::pageCount(races);
    fuzz::check(pages >= 0);
    if (races.empty()) fuzz::check(pages == 0);
    for (long status : {0L, 199L, 200L, 204L, 299L, 300L, 404L, 503L}) {
        platform::HttpResponse r{.isError = false, .status = status, .body = text};
        fuzz::check(online::answered(r) == (status >= 200 && status < 300));
        r.isError = true;
        fuzz::check(!online::answered(r));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Session s;
    s.next();
    const std::string text = fuzz::asText(data, size);
    checkReaders(text);
    auto& hg = *s.game;

    // The account: a new player asks for one.
    s.server.answer(text, "");
    hg.game.profile().set("UserID", 0);
    hg.open(scene::signup);
    s.closeAlerts();

    // The leaderboard of a track and the search by name: the rows, the last page, then the
    // first race raced.
    s.server.answer(text, kSomeRace);
    for (const char* list : {scene::downloadrace, scene::searchrace}) {
        hg.game.profile().set("CurrentTrack", 1);
        hg.game.profile().set("NumLapsMulti", 5);
        hg.game.profile().set("Session", shell::OnlineChallenge);
        hg.open(list);
        if (list == scene::searchrace) {
            auto fields = hg.pf.fields.all();
            if (fields.empty()) continue;
            hg.pf.fields.setText(fields.front(), "Racer");
            hg.driver.tap(360, 74);  // the search button
            hg.driver.frames(2);
        }
        s.closeAlerts();
        if (s.current() != list) continue;
        hg.driver.tap(425, 205);  // the last page, when there is one after this
        hg.driver.frames(2);
        s.closeAlerts();
        hg.driver.tap(20, 120);  // the first row, when it holds a race
        hg.driver.frames(2);
        if (s.current() == scene::download) {
            for (int f = 0; f < 120 && s.current() != scene::game2 && s.current() != scene::multi;
                 ++f)
                hg.driver.frames(1);
            s.settle();
            s.raceBriefly();
        }
        s.closeAlerts();
    }

    // The input as the race file of a download.
    s.server.answer(text, "");
    hg.game.g.DownloadRace = platform::Value("1");
    hg.game.g.OtherCar = platform::Value("2");
    hg.game.g.SideID = platform::Value("1");
    hg.game.g.OtherColor = platform::Value("1");
    hg.open(scene::download);
    for (int f = 0; f < 120 && s.current() == scene::download; ++f) hg.driver.frames(1);
    s.settle();
    s.raceBriefly();
    s.home();
    return 0;
}
