// What the server tests share: a scratch database (a temp SQLite file, or a schema of its own in
// the PostgreSQL that BRIMBLE_TEST_PG names), the real server running in this process on a free
// loopback port, an HTTP client that sends bodies byte for byte as the game does, and builders
// for the game's request bodies and race files.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "http_server.h"
#include "log.h"
#include "support/races.h"

namespace brimble::server::test {

enum class Backend { sqlite, postgresql };

// Enough workers for the parallel tests' clients.
inline constexpr unsigned kTestWorkers = 32;

std::string backendName(Backend backend);
void PrintTo(Backend backend, std::ostream* out);

class ScratchDatabase {
  public:
    // Empty with `skip` set when the backend is not available here.
    static std::unique_ptr<ScratchDatabase> make(Backend backend, std::string& skip);
    // For a fixture's SetUp: `db` made, or left empty with the test skipped, or failed when
    // BRIMBLE_TEST_PG asks for PostgreSQL and it cannot be had. SetUp returns when `db` is empty.
    static void makeOrSkip(Backend backend, std::unique_ptr<ScratchDatabase>& db);
    ~ScratchDatabase();

    const std::string& address() const { return address_; }

  private:
    ScratchDatabase() = default;
    std::string address_;
    std::string folder_;  // SQLite
    std::string pgBase_;  // PostgreSQL
    std::string pgSchema_;
};

struct HttpReply {
    int status = 0;  // 0 when the transport failed
    std::string body;
    std::string contentType;
    std::string retryAfter;
};

HttpReply post(int port, const std::string& path, const std::string& body,
               const std::string& forwardedFor = {});
HttpReply get(int port, const std::string& target);

class RunningServer {
  public:
    // Empty with `why` set when the server cannot start.
    static std::unique_ptr<RunningServer> start(const ServerConfig& config, const Logger& log,
                                                std::string& why);
    ~RunningServer();

    int port() const { return server_->port(); }
    HttpReply post(const std::string& path, const std::string& body) const {
        return test::post(port(), path, body);
    }
    HttpReply get(const std::string& target) const { return test::get(port(), target); }

  private:
    explicit RunningServer(std::unique_ptr<GameServer> server);
    std::unique_ptr<GameServer> server_;
    std::thread thread_;
};

// The race files of the game's tests serve the server's too.
using brimble::test::base64;
using brimble::test::CommittedDrive;
using brimble::test::committedDrive;
using brimble::test::RealRace;
using brimble::test::realRace;
using brimble::test::timerText;

// The game's request bodies, fields in the game's order.
struct Upload {
    std::string account;
    int track = 1;
    int laps = 5;
    int kart = 1;
    std::string timer;  // empty: the time the race took ("83.4" with a raceFile)
    int startSide = 2;  // the drives' own: from side 1 a race is 3.9 s slower
    int paint = 1;
    // Empty: realRace(track, laps, startSide, the timer's tenths, seed).
    std::string raceFile;
    int seed = 0;
};

using Fields = std::vector<std::pair<std::string, std::string>>;

Fields uploadFields(const Upload& upload);
// The race file uploadFields sends.
std::string uploadedFile(const Upload& upload);
std::string joinFields(const Fields& fields);
std::string uploadBody(const Upload& upload);
std::string signUpBody();
std::string renameBody(const std::string& account, const std::string& name);
std::string trackListBody(int track, int laps, int page);
std::string searchBody(const std::string& name, int page);

// A well-formed race file of `samples` samples, different for different seeds. No kart can
// drive it: uploads of it are refused.
std::string raceFile(int samples, int seed = 0);

// Cuts a list reply into records of fields, as the game does.
std::vector<std::vector<std::string>> records(const std::string& reply);
std::vector<std::string> split(const std::string& text, char separator);

}  // namespace brimble::server::test
