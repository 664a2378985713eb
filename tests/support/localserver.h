// The real brimble-server for the game's online tests: started as a child process on a free
// loopback port with a SQLite file of its own, stopped (SIGTERM) with the object. The game
// reaches it by setting GameServerBase to url().
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "platform/http.h"
#include "support/testgame.h"

namespace brimble::test {

struct LocalServerOptions {
    bool rateLimits = false;  // on: the server's own per-client limits apply
};

class LocalServer {
  public:
    explicit LocalServer(LocalServerOptions options = {});
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    bool running() const { return pid_ > 0 && port_ > 0; }
    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Stops it now (the next requests find the port closed); start() brings it back on a new
    // port with the same database.
    void stop();
    bool start();

    // Filling it as players' games would, through the game's own HTTP client. Each answers
    // the reply's body when the server answered 2xx, and "" otherwise.
    std::string post(const char* endpointFile, const std::string& body);
    std::string get(const std::string& pathAndQuery);
    struct Player {
        std::string account, name;
    };
    // A new account, renamed when a name is given.
    Player signUp(const std::string& name = "");
    struct Race {
        int track = 1, laps = 5, kart = 1;
        std::string time;  // empty: the time the race took
        int side = 1, paint = 1;
        // Empty: a real race of the track, laps and side, taking the time when that is slower
        // than the race can be (races.h).
        std::string raceFile;
    };
    // Uploads a race for the account; the new race's id ("" when refused).
    std::string upload(const std::string& account, const Race& race);

  private:
    LocalServerOptions options_;
    platform::Http http_;
    TempDir folder_;
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace brimble::test
