#include "http_server.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "handlers.h"

namespace brimble::server {

namespace {

constexpr time_t kReadTimeoutSeconds = 5;
constexpr time_t kWriteTimeoutSeconds = 5;
constexpr time_t kKeepAliveSeconds = 5;
constexpr std::size_t kKeepAliveRequests = 100;
// Each open connection holds a worker while it is kept alive, so the pool must exceed the
// connections one server is meant to carry.
constexpr unsigned kMinWorkers = 256;
constexpr unsigned kWorkersPerCore = 4;

enum class Method { get, post };

struct Route {
    std::string_view path;
    Method method;
    Reply (*handle)(Handlers&, const Request&);
};

constexpr Route kRoutes[] = {
    {"/trivane/signup.php", Method::post,
     [](Handlers& h, const Request& r) { return h.signUp(r); }},
    {"/trivane/updatename.php", Method::post,
     [](Handlers& h, const Request& r) { return h.updateName(r); }},
    {"/trivane/getraces.php", Method::post,
     [](Handlers& h, const Request& r) { return h.getRaces(r); }},
    {"/trivane/searchraces.php", Method::post,
     [](Handlers& h, const Request& r) { return h.searchRaces(r); }},
    {"/trivane/download.php", Method::get,
     [](Handlers& h, const Request& r) { return h.download(r); }},
    {"/trivane/create.php", Method::post,
     [](Handlers& h, const Request& r) { return h.create(r); }},
    {"/healthz", Method::get, [](Handlers& h, const Request&) { return h.health(); }},
    {"/apps/android.asp", Method::get, [](Handlers& h, const Request&) { return h.moreGames(); }},
    {"/apps/icon.png", Method::get,
     [](Handlers& h, const Request& r) { return h.moreGamesIcon(r); }},
};

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::string_view rawQuery(const std::string& target) {
    const std::size_t question = target.find('?');
    return question == std::string::npos ? std::string_view{}
                                         : std::string_view(target).substr(question + 1);
}

}  // namespace

struct GameServer::Impl {
    Impl(const ServerConfig& config, const Logger& log, std::unique_ptr<Database> db,
         std::unique_ptr<RaceCheck> races)
        : config(config),
          log(log),
          store(std::move(db)),
          limiter(config.rates),
          races(std::move(races)),
          handlers(store, limiter, *this->races) {}

    std::string clientOf(const httplib::Request& request) const {
        if (config.trustForwardedFor && request.has_header("X-Forwarded-For")) {
            const std::string forwarded = request.get_header_value("X-Forwarded-For");
            const std::size_t comma = forwarded.rfind(',');
            const std::string_view last =
                trim(comma == std::string::npos ? std::string_view(forwarded)
                                                : std::string_view(forwarded).substr(comma + 1));
            if (!last.empty()) return std::string(last);
        }
        return request.remote_addr;
    }

    void logRequest(const httplib::Request& request, int status, std::string_view reason,
                    std::chrono::steady_clock::time_point started) const {
        const LogLevel level = status >= 500 ? LogLevel::error : LogLevel::info;
        if (!log.enabled(level)) return;
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::steady_clock::now() - started)
                                .count();
        char ms[32];
        std::snprintf(ms, sizeof ms, "%.3f", static_cast<double>(micros) / 1000.0);
        // The path only: bodies carry account numbers and race files, queries nothing we need.
        if (reason.empty()) {
            log.write(level, "request",
                      {{"method", request.method},
                       {"path", request.path},
                       {"status", std::to_string(status)},
                       {"ms", ms},
                       {"client", clientOf(request)}});
            return;
        }
        log.write(level, "request",
                  {{"method", request.method},
                   {"path", request.path},
                   {"status", std::to_string(status)},
                   {"ms", ms},
                   {"client", clientOf(request)},
                   {"reason", std::string(reason)}});
    }

    void dispatch(Method method, const httplib::Request& request, std::string_view body,
                  httplib::Response& response) {
        const auto started = std::chrono::steady_clock::now();
        const Route* route = nullptr;
        bool pathKnown = false;
        for (const Route& candidate : kRoutes) {
            if (candidate.path != request.path) continue;
            pathKnown = true;
            if (candidate.method == method) route = &candidate;
        }
        Reply reply;
        if (route) {
            const std::string client = clientOf(request);
            const Request in{.body = body, .query = rawQuery(request.target), .client = client};
            reply = route->handle(handlers, in);
        } else {
            reply = {.status = pathKnown ? 405 : 404,
                     .body = pathKnown ? "method not allowed" : "not found"};
        }
        this->reply(request, std::move(reply), response, started);
    }

    void reply(const httplib::Request& request, Reply reply, httplib::Response& response,
               std::chrono::steady_clock::time_point started) const {
        response.status = reply.status;
        if (reply.retryAfterSeconds > 0) {
            response.set_header("Retry-After", std::to_string(reply.retryAfterSeconds));
        }
        response.set_header("Content-Type", std::string(reply.contentType));
        const std::string_view reason = reply.status >= 400 ? reply.body : std::string_view{};
        logRequest(request, reply.status, reason, started);
        response.body = std::move(reply.body);
    }

    ServerConfig config;
    const Logger& log;
    Store store;
    RateLimiter limiter;
    std::unique_ptr<RaceCheck> races;
    Handlers handlers;
    httplib::Server http;
    int port = 0;
};

GameServer::GameServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

GameServer::~GameServer() = default;

std::unique_ptr<GameServer> GameServer::open(const ServerConfig& config, const Logger& log,
                                             std::string& why) {
    auto races = RaceCheck::load(config.tracks, why);
    if (!races) return nullptr;
    auto db = openDatabase(config.database, log, why);
    if (!db) return nullptr;
    auto impl = std::make_unique<Impl>(config, log, std::move(db), std::move(races));
    Impl& self = *impl;
    httplib::Server& http = self.http;

    const unsigned workers =
        config.workers > 0
            ? config.workers
            : std::max(kMinWorkers, kWorkersPerCore * std::thread::hardware_concurrency());
    http.new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
    http.set_tcp_nodelay(true);
    http.set_keep_alive_max_count(kKeepAliveRequests);
    http.set_keep_alive_timeout(kKeepAliveSeconds);
    http.set_read_timeout(kReadTimeoutSeconds, 0);
    http.set_write_timeout(kWriteTimeoutSeconds, 0);
    http.set_payload_max_length(kMaxBodyBytes);

    http.Get(".*", [&self](const httplib::Request& request, httplib::Response& response) {
        self.dispatch(Method::get, request, {}, response);
    });
    // Bodies are read through a content reader: the library's own form parsing would decode
    // the values and refuses form bodies over 8 KiB, smaller than a race upload.
    http.Post(".*", [&self](const httplib::Request& request, httplib::Response& response,
                            const httplib::ContentReader& reader) {
        if (request.is_multipart_form_data()) {
            self.reply(request, {.status = 415, .body = "multipart bodies are not accepted"},
                       response, std::chrono::steady_clock::now());
            return;
        }
        std::string body;
        bool tooLarge = false;
        const bool read = reader([&](const char* data, std::size_t length) {
            tooLarge = body.size() + length > kMaxBodyBytes;
            if (!tooLarge) body.append(data, length);
            return !tooLarge;
        });
        if (!read) {
            const bool large = tooLarge || response.status == 413;
            self.reply(request,
                       {.status = large ? 413 : 400,
                        .body = large ? "request too large" : "body could not be read"},
                       response, std::chrono::steady_clock::now());
            return;
        }
        self.dispatch(Method::post, request, body, response);
    });
    // What the library refuses itself (a body over the limit, a malformed request, an unknown
    // method) reaches no route: give it a reason and a log line like every other refusal.
    http.set_error_handler([&self](const httplib::Request& request, httplib::Response& response) {
        if (!response.body.empty()) return;
        response.body = response.status == 413 ? "request too large" : "bad request";
        response.set_header("Content-Type", "text/plain; charset=utf-8");
        self.logRequest(request, response.status, response.body, std::chrono::steady_clock::now());
    });
    http.set_exception_handler(
        [&self](const httplib::Request& request, httplib::Response& response, std::exception_ptr) {
            response.status = 500;
            response.body = "internal error";
            response.set_header("Content-Type", "text/plain; charset=utf-8");
            self.logRequest(request, 500, "internal error", std::chrono::steady_clock::now());
        });

    if (config.port == 0) {
        self.port = http.bind_to_any_port(config.host);
    } else if (http.bind_to_port(config.host, config.port)) {
        self.port = config.port;
    } else {
        self.port = -1;
    }
    if (self.port <= 0) {
        why = "cannot listen on " + config.host + ":" + std::to_string(config.port) +
              " (address in use, or not an address of this machine)";
        return nullptr;
    }
    return std::unique_ptr<GameServer>(new GameServer(std::move(impl)));
}

int GameServer::port() const {
    return impl_->port;
}

bool GameServer::run() {
    return impl_->http.listen_after_bind();
}

void GameServer::stop() {
    impl_->http.stop();
}

}  // namespace brimble::server
