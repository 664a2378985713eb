/*
 * Gives the server tests a database, a running server and the requests to send it. A
 * ScratchDatabase makes a temp folder or a PostgreSQL schema, hands out its address for a server's
 * configuration, and removes it all when destroyed. RunningServer opens a GameServer and runs it
 * on a thread of its own until it is destroyed, while post and get talk to it over loopback. The
 * builders turn an Upload or a few values into a request body, and records cuts a list reply back
 * into fields.
 */
#include "harness.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace brimble::server::test {

namespace {

// Draws 48 bits and prints them as exactly 12 hex digits, padded with zeros: 255 becomes
// "0000000000ff". Test runs that share one PostgreSQL database thus get schema names that do not
// meet.
std::string randomSuffix() {
    std::random_device device;
    std::uniform_int_distribution<unsigned long long> digits(0, 0xffffffffffffULL);
    char text[24];
    std::snprintf(text, sizeof text, "%012llx", digits(device));
    return text;
}

// Runs one statement on the test cluster; the statements here hold only our own identifiers.
bool pgExec(const std::string& conninfo, const std::string& sql, std::string& why) {
    PGconn* conn = PQconnectdb(conninfo.c_str());
    bool ok = PQstatus(conn) == CONNECTION_OK;
    if (ok) {
        PGresult* result = PQexec(conn, sql.c_str());
        // Only a command without rows counts as success, which fits the CREATE and DROP statements
        // sent here. A SELECT would come back with another status and be reported as failed.
        ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        // The message belongs to the result, so it is copied before PQclear frees it. The
        // connection's message below is likewise copied before PQfinish.
        if (!ok) why = PQresultErrorMessage(result);
        PQclear(result);
    } else {
        why = PQerrorMessage(conn);
    }
    PQfinish(conn);
    return ok;
}

HttpReply fromResult(const httplib::Result& result) {
    if (!result) return {};
    return {.status = result->status,
            .body = result->body,
            .contentType = result->get_header_value("Content-Type"),
            .retryAfter = result->get_header_value("Retry-After")};
}

}  // namespace

std::string backendName(Backend backend) {
    return backend == Backend::sqlite ? "SQLite" : "PostgreSQL";
}

// GoogleTest finds this through the enum's namespace and prints a backend by name in its messages.
void PrintTo(Backend backend, std::ostream* out) {
    *out << backendName(backend);
}

// FAIL and GTEST_SKIP return from the function they stand in, so this one returns void and hands
// the database back through db.
void ScratchDatabase::makeOrSkip(Backend backend, std::unique_ptr<ScratchDatabase>& db) {
    std::string skip;
    db = make(backend, skip);
    if (db) return;
    // Once PostgreSQL has been asked for, a skip would hide that its tests did not run, so this is
    // a failure.
    if (backend == Backend::postgresql && std::getenv("BRIMBLE_TEST_PG")) FAIL() << skip;
    GTEST_SKIP() << skip;
}

std::unique_ptr<ScratchDatabase> ScratchDatabase::make(Backend backend, std::string& skip) {
    // The constructor is private, so make_unique cannot reach it. On the early returns below the
    // destructor already runs and cleans up by what the fields hold at that point.
    std::unique_ptr<ScratchDatabase> db(new ScratchDatabase);
    if (backend == Backend::sqlite) {
        std::string folder =
            (std::filesystem::temp_directory_path() / "brimble-server-XXXXXX").string();
        // mkdtemp writes the real name over the X's, so from here on folder holds the path that
        // was made.
        if (!mkdtemp(folder.data())) {
            skip = "cannot make a temp folder";
            return nullptr;
        }
        db->folder_ = folder;
        db->address_ = "sqlite:" + folder + "/server.sqlite";
        return db;
    }
    const char* base = std::getenv("BRIMBLE_TEST_PG");
    if (!base || !*base) {
        skip =
            "BRIMBLE_TEST_PG is not set: the PostgreSQL store tests are skipped (set it to a "
            "postgresql:// URI of a scratch database to run them; .ci/run does)";
        return nullptr;
    }
    db->pgBase_ = base;
    db->pgSchema_ = "brimble_test_" + randomSuffix();
    std::string why;
    if (!pgExec(db->pgBase_, "CREATE SCHEMA " + db->pgSchema_, why)) {
        skip = "BRIMBLE_TEST_PG is set but unusable: " + why;
        // The schema was not created, and a name left here would make the destructor try to drop
        // it.
        db->pgSchema_.clear();
        return nullptr;
    }
    // The first parameter of a URI follows "?", later ones "&": a base ending in "/scratch"
    // continues with "?options=", one ending in "?sslmode=disable" with "&options=".
    const char joiner = db->pgBase_.find('?') == std::string::npos ? '?' : '&';
    // The option sets the search path on each connection opened from this address, so table names
    // without a schema land in the scratch one. Its "=" is written %3D because it is part of the
    // parameter's value.
    db->address_ = db->pgBase_ + joiner + "options=-csearch_path%3D" + db->pgSchema_;
    return db;
}

ScratchDatabase::~ScratchDatabase() {
    if (!folder_.empty()) {
        std::error_code error;
        // The form with an error code does not throw on a failed removal, which would end the
        // program from a destructor.
        std::filesystem::remove_all(folder_, error);
    }
    if (!pgSchema_.empty()) {
        std::string why;
        pgExec(pgBase_, "DROP SCHEMA " + pgSchema_ + " CASCADE", why);
    }
}

HttpReply post(int port, const std::string& path, const std::string& body,
               const std::string& forwardedFor) {
    httplib::Client client("127.0.0.1", port);
    httplib::Headers headers;
    if (!forwardedFor.empty()) headers.emplace("X-Forwarded-For", forwardedFor);
    // The game's HTTP client sends this type and the body as it is, without percent-encoding.
    return fromResult(
        client.Post(path.c_str(), headers, body, "application/x-www-form-urlencoded"));
}

HttpReply get(int port, const std::string& target) {
    httplib::Client client("127.0.0.1", port);
    return fromResult(client.Get(target.c_str()));
}

std::unique_ptr<RunningServer> RunningServer::start(const ServerConfig& config, const Logger& log,
                                                    std::string& why) {
    // Opening happens on the caller's thread, so a failure reaches why before any thread exists.
    auto server = GameServer::open(config, log, why);
    if (!server) return nullptr;
    return std::unique_ptr<RunningServer>(new RunningServer(std::move(server)));
}

// The thread uses server_ at once, which works because server_ is declared, and so built, before
// thread_. It also keeps this pointer, so the object must stay where start put it on the heap.
RunningServer::RunningServer(std::unique_ptr<GameServer> server)
    : server_(std::move(server)), thread_([this] { server_->run(); }) {}

// stop comes first so that run can return and the join can end. Destroying a thread still joinable
// would terminate the program.
RunningServer::~RunningServer() {
    server_->stop();
    thread_.join();
}

namespace {

RealRace builtRace(const Upload& upload) {
    // An empty or unreadable timer is passed on as 0 tenths.
    return realRace(upload.track, upload.laps, upload.startSide,
                    brimble::test::timerTenths(upload.timer).value_or(0), upload.seed);
}

}  // namespace

// Makes the same choice as uploadFields, so a test can compare what the server stored with what
// was sent. The two must change together.
std::string uploadedFile(const Upload& upload) {
    return upload.raceFile.empty() ? builtRace(upload).file : upload.raceFile;
}

Fields uploadFields(const Upload& upload) {
    std::string file = upload.raceFile, timer = upload.timer;
    if (file.empty()) {
        const RealRace race = builtRace(upload);
        file = race.file;
        // A timer given by the test is kept even beside a built race; only an empty one takes the
        // race's own time.
        if (timer.empty()) timer = timerText(race.tenths);
    } else if (timer.empty()) {
        timer = "83.4";
    }
    // A list of pairs rather than a map: it keeps this order, and a test can change, drop or
    // repeat a field before joinFields.
    return {{"image_file", base64(file)},
            {"image_filename", "data.txt"},
            {"game", "Race"},
            {"userid", upload.account},
            {"track", std::to_string(upload.track)},
            {"numlaps", std::to_string(upload.laps)},
            {"kart", std::to_string(upload.kart)},
            {"timer", timer},
            {"startside", std::to_string(upload.startSide)},
            {"carcolor", std::to_string(upload.paint)}};
}

std::string joinFields(const Fields& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty()) body += '&';
        // Nothing is escaped, so a "&" inside a value would reach the server as the start of
        // another field.
        body += name + '=' + value;
    }
    return body;
}

std::string uploadBody(const Upload& upload) {
    return joinFields(uploadFields(upload));
}

std::string signUpBody() {
    return "userid=0&game=User";
}

std::string renameBody(const std::string& account, const std::string& name) {
    return "userid=" + account + "&game=User&username=" + name;
}

std::string trackListBody(int track, int laps, int page) {
    return "CurrentTrack=" + std::to_string(track) + "&NumLaps=" + std::to_string(laps) +
           "&Page=" + std::to_string(page);
}

std::string searchBody(const std::string& name, int page) {
    return "UserName=" + name + "&Page=" + std::to_string(page);
}

// All values follow from n, so the same arguments give the same file. Sample 0 of seed 0 is
// "-4.0,-0.5,270.25,0,"; seed 1 starts at n = 7 with "3.7,-2.5,277.25,7,". With no samples the
// file is just "/".
std::string raceFile(int samples, int seed) {
    std::string text;
    for (int i = 0; i < samples; ++i) {
        const int n = i + seed * 7;
        text += std::to_string(n % 9 - 4) + "." + std::to_string(n % 100) + ",";
        // Appended piece by piece: GCC 12 at -O3 takes `"-" + std::to_string(...)` for an
        // overlapping copy and raises a false -Wrestrict.
        text += '-';
        text += std::to_string(n % 5) + ".5,";
        text += std::to_string(270 + n) + ".25,";
        text += std::to_string(n % 12) + ",";
    }
    return text + "/";
}

// Keeps empty pieces: "a,,b" gives three, a separator at the end gives an empty last one, and an
// empty text gives one empty piece, so the result is never empty.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        // At the last piece end is npos, and the oversized count makes substr take the rest of the
        // text.
        pieces.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return pieces;
}

// "a,b/c,d" gives two records of two fields. A reply that ends in "/" gives a last record holding
// one empty field, which a test has to allow for when counting.
std::vector<std::vector<std::string>> records(const std::string& reply) {
    std::vector<std::vector<std::string>> out;
    for (const std::string& record : split(reply, '/')) out.push_back(split(record, ','));
    return out;
}

}  // namespace brimble::server::test
