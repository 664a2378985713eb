// The HTTP face of the game server (Boost.Beast on Asio underneath): binds the address, routes
// the six game endpoints under /trivane/, GET /healthz and the more-games page to their
// handlers, and logs one line per request, refused ones included. It is meant to face clients
// that misbehave: the limits below hold for every connection, a few event loops (one a core)
// carry all connections (a slow client costs a socket and a small buffer, never a thread), and
// the handlers that may wait on the database run on a worker pool, so a slow database call
// stalls no other connection.
//
// stop() is safe from any thread: the listener closes, requests in flight finish and are
// answered, and run() returns; only then may the store go, so no answered write is lost.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "log.h"
#include "rate_limit.h"

namespace brimble::server {

// Comfortably above the largest upload the game can make (a 300 s race file in Base64).
inline constexpr std::size_t kMaxBodyBytes = 320 * 1024;

// What every client meets. The game's requests carry a handful of short header fields, so the
// header caps are far above them and far below what could cost memory (431 above either).
inline constexpr std::size_t kMaxHeaderBytes = 16 * 1024;  // request line and all fields
inline constexpr std::size_t kMaxHeaderFields = 100;
// From a request's first byte to its last, whatever the pace: a client trickling bytes is
// closed when it runs out, not after one pause.
inline constexpr std::chrono::seconds kRequestDeadline{5};
// How long a kept-alive connection may wait for the first byte of its next request.
inline constexpr std::chrono::seconds kIdleTimeout{5};
// For a whole reply to be taken by the client.
inline constexpr std::chrono::seconds kWriteDeadline{5};
// Open connections per client (an IPv4 address or an IPv6 /64, as rate limits count them) and
// in all; one past either is closed at once. A household or a school behind one address fits
// in the first; the per-client cap is off behind a load balancer (every connection comes from
// it) and with rate limits off (load tests from one address).
inline constexpr std::size_t kConnectionsPerClient = 32;
inline constexpr std::size_t kMaxConnections = 4096;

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
