// brimble-server: the game server. Reads its options, opens the database, serves until SIGTERM
// or SIGINT, then lets the requests in flight finish before it closes the database and exits 0.
// Signals are taken by a thread of their own through sigwait, so no handler runs inside the
// server's threads and nothing global is touched from a signal context.
#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "http_server.h"
#include "log.h"

namespace {

using namespace brimble::server;

std::string defaultDatabase() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::string folder;
    if (dataHome && *dataHome) {
        folder = dataHome;
    } else {
        folder = std::string(home && *home ? home : ".") + "/.local/share";
    }
    return "sqlite:" + folder + "/brimble/brimble-server.sqlite";
}

// An installed server (<prefix>/bin/brimble-server) checks uploads against the tracks installed
// with it in <prefix>/share/brimble/tracks, whatever folder it is started from.
std::string defaultTracks() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path installed =
            (exe.parent_path() / BRIMBLE_SHARE_FROM_BIN / "tracks").lexically_normal();
        if (fs::is_directory(installed, ec)) return installed.string();
    }
    return ServerConfig{}.tracks;
}

// "HOST:PORT", with IPv6 hosts in brackets: "[::1]:8080".
bool splitListen(const std::string& text, std::string& host, int& port) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = text.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    const std::string portText = text.substr(colon + 1);
    if (portText.empty() || portText.size() > 5) return false;
    port = 0;
    for (char c : portText) {
        if (c < '0' || c > '9') return false;
        port = port * 10 + (c - '0');
    }
    return port <= 65535;
}

// Never the address itself: a postgresql:// address may carry a password.
std::string describeDatabase(const std::string& address) {
    if (address.starts_with("sqlite:")) return address;
    return "postgresql";
}

}  // namespace

int main(int argc, char** argv) {
    // Before any thread exists, so every thread inherits the mask and only sigwait sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    CLI::App app{"brimble-server: the Brimble game server"};
    std::string listen = "127.0.0.1:8080";
    std::string database = defaultDatabase();
    std::string levelText = "info";
    bool noRateLimits = false;
    bool trustForwardedFor = false;
    std::string tracks = defaultTracks();
    app.add_option("--listen", listen,
                   "HOST:PORT to serve on; [::1]:PORT for IPv6, port 0 picks one")
        ->capture_default_str();
    app.add_option("--db", database,
                   "sqlite:PATH, or postgresql://... (password through PGPASSWORD or ~/.pgpass)")
        ->capture_default_str();
    app.add_option("--tracks", tracks,
                   "the folder of the tracks' data that uploads are checked against")
        ->capture_default_str();
    app.add_option("--log-level", levelText, "debug, info, warn or error")->capture_default_str();
    app.add_flag("--no-rate-limits", noRateLimits,
                 "serve sign-ups, name changes and uploads without per-client limits (load tests)");
    app.add_flag("--trust-forwarded-for", trustForwardedFor,
                 "count clients by the last X-Forwarded-For address (only behind a load balancer)");
    CLI11_PARSE(app, argc, argv);

    const auto level = parseLogLevel(levelText);
    if (!level) {
        std::fprintf(stderr, "brimble-server: --log-level takes debug, info, warn or error\n");
        return 2;
    }
    const Logger log(*level);

    ServerConfig config{
        .database = database, .tracks = tracks, .trustForwardedFor = trustForwardedFor};
    config.rates.enabled = !noRateLimits;
    if (!splitListen(listen, config.host, config.port)) {
        log.write(LogLevel::error, "bad_option", {{"detail", "--listen takes HOST:PORT"}});
        return 2;
    }

    std::string why;
    auto server = GameServer::open(config, log, why);
    if (!server) {
        log.write(LogLevel::error, "start_failed", {{"detail", why}});
        return 1;
    }
    log.write(LogLevel::info, "listening",
              {{"host", config.host},
               {"port", std::to_string(server->port())},
               {"db", describeDatabase(database)},
               {"rate_limits", noRateLimits ? "off" : "on"}});

    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        log.write(LogLevel::info, "stopping",
                  {{"signal", signal == SIGINT ? "SIGINT" : "SIGTERM"}});
        server->stop();
    });
    const bool served = server->run();
    // When the listener ended by itself the stopper still waits: wake it.
    kill(getpid(), SIGTERM);
    stopper.join();
    server.reset();
    log.write(served ? LogLevel::info : LogLevel::error, "stopped");
    return served ? 0 : 1;
}
