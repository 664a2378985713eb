// The HTTP face of the game server (cpp-httplib underneath): binds the address, routes the six
// game endpoints under /trivane/, GET /healthz and the more-games page to their handlers, and
// logs one line per request. It sets what the library's defaults get wrong for this load:
// TCP_NODELAY, a worker pool large enough that keep-alive connections do not starve each other,
// keep-alive reuse, read and write timeouts and a body size limit (413 above it).
//
// stop() is safe from any thread: the listener closes, requests in flight finish and are
// answered, and run() returns; only then may the store go, so no answered write is lost.
#pragma once

#include <memory>
#include <string>

#include "log.h"
#include "rate_limit.h"

namespace brimble::server {

// Comfortably above the largest upload the game can make (a 300 s race file in Base64).
inline constexpr std::size_t kMaxBodyBytes = 320 * 1024;

struct ServerConfig {
    std::string host = "127.0.0.1";
    int port = 8080;  // 0 picks a free port (see GameServer::port)
    std::string database;
    // The folder of the tracks' data (track1.json ... track8.json) uploads are checked against.
    std::string tracks = BRIMBLE_TRACKS_DIR;
    RateRules rates;
    // Behind a load balancer every request comes from the balancer: take the client from the
    // last address of X-Forwarded-For, which the balancer appends. Only safe behind one.
    bool trustForwardedFor = false;
    // Worker threads; 0 sizes the pool for this machine. Tests run many servers at once and
    // need few.
    unsigned workers = 0;
};

class GameServer {
  public:
    // Opens the database (creating or migrating the schema) and binds the address. Empty with
    // `why` set when either fails.
    static std::unique_ptr<GameServer> open(const ServerConfig& config, const Logger& log,
                                            std::string& why);
    ~GameServer();

    int port() const;
    // Serves until stop(); false when the listener failed.
    bool run();
    void stop();

  private:
    struct Impl;
    explicit GameServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace brimble::server
