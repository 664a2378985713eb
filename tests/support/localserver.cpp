/*
 * Runs the server binary as a child process and talks to it over HTTP the way a game would.
 * start() spawns it with its log going to a file and polls that file until the port appears;
 * stop() ends the child and clears both pid and port. The log and the database live in the
 * object's temporary folder, so data survives a stop and a new start. signUp() and upload() build
 * on post(), which, like get(), blocks until the reply is in and turns a failure into an empty
 * string.
 */
#include "support/localserver.h"

#include "support/races.h"

#include "online/protocol.h"
#include "platform/base64.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace brimble::test {

namespace {
constexpr auto kStartLimit = std::chrono::seconds(10);
}

// Waiting has to be switched on before the first request, because post() and get() read their
// answer after a single step. A failed start is not reported here; running() tells.
LocalServer::LocalServer(LocalServerOptions options) : options_(options) {
    http_.setWaitForReplies(true);
    start();
}

LocalServer::~LocalServer() {
    stop();
}

bool LocalServer::start() {
    stop();
    // The log goes to a file: the server writes a line a request for as long as it runs.
    std::string logFile = (folder_.path() / "server.log").string();
    // Truncating matters on a restart: the previous run's listening line would otherwise be read
    // as the new port.
    int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (log < 0) return false;
    std::string db = "sqlite:" + (folder_.path() / "server.sqlite").string();
    // Port 0 lets the system pick a free port, so the number is known only from the log.
    std::vector<std::string> args = {BRIMBLE_SERVER_BINARY, "--listen", "127.0.0.1:0", "--db", db};
    if (!options_.rateLimits) args.push_back("--no-rate-limits");
    std::vector<char*> argv;
    // These pointers lead into the strings of args, so args must be complete before this loop and
    // stay unchanged until the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, log, STDERR_FILENO);
    int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(log);
    // posix_spawn returns the error number itself, and pid_ may hold anything after a failure, so
    // it is reset.
    if (rc != 0) {
        pid_ = -1;
        return false;
    }
    // The server names its port in its "listening" log line.
    std::string text;
    auto until = std::chrono::steady_clock::now() + kStartLimit;
    while (port_ == 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::ifstream in(logFile);
        text.assign(std::istreambuf_iterator<char>(in), {});
        // The file is read anew each round, so a line not yet there is found later. The 6 skips "
        // port=": from " port=41234" atoi reads 41234.
        if (auto at = text.find("event=listening"); at != std::string::npos) {
            if (auto p = text.find(" port=", at); p != std::string::npos)
                port_ = std::atoi(text.c_str() + p + 6);
        }
    }
    if (port_ == 0) {
        std::fprintf(stderr, "test server did not start: %s\n", text.c_str());
        stop();
        return false;
    }
    return true;
}

void LocalServer::stop() {
    if (pid_ > 0) {
        // A client's kept-alive connection would hold a graceful stop for seconds; a test
        // wants the port closed now, and SQLite keeps what was committed either way.
        kill(pid_, SIGTERM);
        int status = 0;
        // Polls for up to 40 times 5 ms, about 200 ms, before SIGKILL. If the loop already reaped
        // the child, the waitpid below returns -1 rather than 0, so no signal goes to a pid that
        // is no longer ours.
        for (int i = 0; i < 40 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (waitpid(pid_, &status, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
    pid_ = -1;
    // start() polls only while the port is 0, so a leftover value would make it skip the wait.
    port_ = 0;
}

std::string LocalServer::post(const char* endpointFile, const std::string& body) {
    std::string answer;
    // The callback writes to a local variable, so it must run within the step below, before this
    // returns.
    http_.post(url() + "/trivane/" + endpointFile, body, [&](const platform::HttpResponse& r) {
        if (r.ok()) answer = r.body;
    });
    http_.step();
    return answer;
}

std::string LocalServer::get(const std::string& pathAndQuery) {
    std::string answer;
    http_.get(url() + pathAndQuery, [&](const platform::HttpResponse& r) {
        if (r.ok()) answer = r.body;
    });
    http_.step();
    return answer;
}

LocalServer::Player LocalServer::signUp(const std::string& name) {
    // The reply is split at its first comma: "8,User8" gives account "8" and name "User8". That
    // name stays unless the rename is answered with exactly "0".
    std::string reply = post(online::kSignUp, "userid=0&game=User");
    Player p{reply.substr(0, reply.find(',')), reply.substr(reply.find(',') + 1)};
    if (!name.empty() &&
        post(online::kUpdateName, "userid=" + p.account + "&game=User&username=" + name) == "0")
        p.name = name;
    return p;
}

std::string LocalServer::upload(const std::string& account, const Race& r) {
    std::string file = r.raceFile, time = r.time;
    if (file.empty()) {
        // An empty time counts as 0 tenths here, and the generated race then supplies it. With a
        // raceFile given, the time is sent as it stands, even when empty.
        const RealRace race = realRace(r.track, r.laps, r.side, timerTenths(r.time).value_or(0));
        file = race.file;
        if (time.empty()) time = timerText(race.tenths);
    }
    std::string reply =
        post(online::kCreate, online::formBody({{"image_file", platform::base64(file)},
                                                {"image_filename", "data.txt"},
                                                {"game", "Race"},
                                                {"userid", account},
                                                {"track", r.track},
                                                {"numlaps", r.laps},
                                                {"kart", r.kart},
                                                {"timer", time},
                                                {"startside", r.side},
                                                {"carcolor", r.paint}}));
    // Matches only at the start of the reply: "stored,17" returns "17".
    if (reply.rfind("stored,", 0) != 0) return "";
    return reply.substr(reply.find(',') + 1);
}

}  // namespace brimble::test
