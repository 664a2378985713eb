#include "http_server.h"

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "handlers.h"

namespace brimble::server {

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
using boost::system::error_code;

// A kept-alive connection is closed after this many requests, as nginx does by default.
constexpr unsigned kKeepAliveRequests = 100;
// What one connection may hold of unparsed input: a whole header block at its cap, and room
// for the next read. Body bytes leave it as they are parsed.
constexpr std::size_t kReadBufferBytes = 2 * kMaxHeaderBytes;
constexpr std::size_t kFirstReadBytes = 4096;
// Grown as the body arrives rather than to the length a client announces, so a connection
// costs what it has sent.
constexpr std::size_t kBodyReserveBytes = 64 * 1024;
// After a reply that ends the connection, what the client still sends is read and dropped
// for a while: closing with unread input would reset the connection and could destroy the
// reply before the client reads it.
constexpr std::chrono::seconds kLingerTime{2};
constexpr std::size_t kLingerBytes = 1024 * 1024;
// Descriptors kept for the database, the log and the listener beside the connections.
constexpr rlim_t kReservedDescriptors = 128;
// Accepting again after the process ran out of descriptors, rather than spinning.
constexpr std::chrono::milliseconds kAcceptPause{100};
// The I/O threads parse, write and run what never waits (see Db), which is CPU work: one a
// core. What may wait runs on the workers.
constexpr unsigned kMinIoThreads = 2;
constexpr unsigned kMaxIoThreads = 16;
// The workers wait on the database, whose readers and connections number 16 to 64.
constexpr unsigned kMinWorkers = 32;
constexpr unsigned kWorkersPerCore = 2;
// Memory taken by a burst of connections is handed back to the system once most are gone.
constexpr std::size_t kTrimAfterConnections = 64;

enum class Method { get, post };

// What a handler asks of the database decides where it runs. Waiting is what a worker is for:
// a write waits for the one writer and its fsync, and a PostgreSQL call for the network. A
// read of the SQLite file never waits (WAL readers take no lock a writer holds) and costs
// microseconds, less than handing it to a worker and back, so it runs where it was parsed.
enum class Db { none, reads, writes };

struct Route {
    std::string_view path;
    Method method;
    Db db;
    Reply (*handle)(Handlers&, const Request&);
    // What can be answered without waiting (a cached race), tried where the request was parsed
    // before the handler goes to a worker.
    std::optional<Reply> (*atOnce)(Handlers&, const Request&) = nullptr;
};

constexpr Route kRoutes[] = {
    {"/trivane/signup.php", Method::post, Db::writes,
     [](Handlers& h, const Request& r) { return h.signUp(r); }},
    {"/trivane/updatename.php", Method::post, Db::writes,
     [](Handlers& h, const Request& r) { return h.updateName(r); }},
    {"/trivane/getraces.php", Method::post, Db::reads,
     [](Handlers& h, const Request& r) { return h.getRaces(r); }},
    {"/trivane/searchraces.php", Method::post, Db::reads,
     [](Handlers& h, const Request& r) { return h.searchRaces(r); }},
    {"/trivane/download.php", Method::get, Db::reads,
     [](Handlers& h, const Request& r) { return h.download(r); },
     [](Handlers& h, const Request& r) { return h.downloadAtOnce(r); }},
    {"/trivane/create.php", Method::post, Db::writes,
     [](Handlers& h, const Request& r) { return h.create(r); }},
    {"/healthz", Method::get, Db::reads, [](Handlers& h, const Request&) { return h.health(); }},
    {"/apps/android.asp", Method::get, Db::none,
     [](Handlers& h, const Request&) { return h.moreGames(); }},
    {"/apps/icon.png", Method::get, Db::none,
     [](Handlers& h, const Request& r) { return h.moreGamesIcon(r); }},
};

std::string_view methodName(Method method) {
    return method == Method::get ? "GET" : "POST";
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::string_view pathOf(std::string_view target) {
    return target.substr(0, target.find('?'));
}

std::string_view rawQuery(std::string_view target) {
    const std::size_t question = target.find('?');
    return question == std::string_view::npos ? std::string_view{} : target.substr(question + 1);
}

bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One request's head and body as the handlers need them. Beyond Beast's own checks it refuses
// what lets two readers of one byte stream disagree on where a request ends (a repeated or
// listed Content-Length, a length beside Transfer-Encoding, any coding but chunked), and a
// header of too many fields. Bodies are read raw: they are never decoded here.
class RequestParser final : public http::basic_parser<true> {
  public:
    RequestParser() {
        header_limit(static_cast<std::uint32_t>(kMaxHeaderBytes));
        body_limit(kMaxBodyBytes);
    }

    http::verb verb = http::verb::unknown;
    std::string method;
    std::string target;
    std::string contentType;
    std::string forwardedFor;
    std::string body;
    bool expectContinue = false;

  private:
    void on_request_impl(http::verb v, std::string_view methodText, std::string_view targetText,
                         int, error_code&) override {
        verb = v;
        method = methodText;
        target = targetText;
    }

    void on_response_impl(int, std::string_view, int, error_code& ec) override {
        ec = http::error::bad_version;
    }

    void on_field_impl(http::field name, std::string_view nameText, std::string_view value,
                       error_code& ec) override {
        if (++fields_ > kMaxHeaderFields) {
            ec = http::error::header_limit;
            return;
        }
        switch (name) {
            case http::field::content_length:
                if (++lengths_ > 1 || !allDigits(value) || codings_ > 0) {
                    ec = http::error::bad_content_length;
                }
                break;
            case http::field::transfer_encoding:
                if (++codings_ > 1 || lengths_ > 0 || !beast::iequals(trim(value), "chunked")) {
                    ec = http::error::bad_transfer_encoding;
                }
                break;
            case http::field::content_type:
                if (contentType.empty()) contentType = value;
                break;
            case http::field::expect:
                expectContinue = beast::iequals(trim(value), "100-continue");
                break;
            default:
                if (beast::iequals(nameText, "X-Forwarded-For")) forwardedFor = value;
                break;
        }
    }

    void on_header_impl(error_code&) override {}

    void on_body_init_impl(const boost::optional<std::uint64_t>& length, error_code&) override {
        if (!length) return;
        body.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(*length, kBodyReserveBytes)));
    }

    std::size_t on_body_impl(std::string_view piece, error_code&) override {
        body.append(piece);
        return piece.size();
    }

    void on_chunk_header_impl(std::uint64_t, std::string_view, error_code&) override {}

    std::size_t on_chunk_body_impl(std::uint64_t, std::string_view piece, error_code&) override {
        body.append(piece);
        return piece.size();
    }

    void on_finish_impl(error_code&) override {}

    std::size_t fields_ = 0;
    int lengths_ = 0;
    int codings_ = 0;
};

// What a request refused while it was read gets, and the reason logged with it.
struct Refusal {
    int status;
    std::string_view reason;
};

Refusal refusalOf(const error_code& ec) {
    if (ec == http::error::header_limit) return {431, "request header too large"};
    if (ec == http::error::body_limit) return {413, "request too large"};
    return {400, "bad request"};
}

unsigned ioThreads() {
    return std::clamp(std::thread::hardware_concurrency(), kMinIoThreads, kMaxIoThreads);
}

unsigned workerThreads(const ServerConfig& config) {
    return config.workers > 0
               ? config.workers
               : std::max(kMinWorkers, kWorkersPerCore * std::thread::hardware_concurrency());
}

// Every connection is a descriptor: make room for the caps if the hard limit allows, and
// never admit more connections than there are descriptors for.
std::size_t connectionLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return kMaxConnections;
    const rlim_t wanted = kMaxConnections + kReservedDescriptors;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        rlimit raised = limit;
        raised.rlim_cur =
            limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    if (limit.rlim_cur == RLIM_INFINITY) return kMaxConnections;
    if (limit.rlim_cur <= 2 * kReservedDescriptors) return limit.rlim_cur / 2;
    return std::min<std::size_t>(kMaxConnections, limit.rlim_cur - kReservedDescriptors);
}

}  // namespace

struct GameServer::Impl {
    class Connection;

    Impl(const ServerConfig& config, const Logger& log, std::unique_ptr<Database> db,
         std::unique_ptr<RaceCheck> races)
        : config(config),
          log(log),
          store(std::move(db)),
          limiter(config.rates),
          races(std::move(races)),
          handlers(store, limiter, *this->races) {}

    std::string clientOf(const std::string& peer, std::string_view forwarded) const {
        if (config.trustForwardedFor && !forwarded.empty()) {
            const std::size_t comma = forwarded.rfind(',');
            const std::string_view last =
                trim(comma == std::string_view::npos ? forwarded : forwarded.substr(comma + 1));
            if (!last.empty()) return std::string(last);
        }
        return peer;
    }

    void logRequest(std::string_view method, std::string_view path, int status,
                    std::string_view reason, const std::string& client,
                    Clock::time_point started) const {
        const LogLevel level = status >= 500 ? LogLevel::error : LogLevel::info;
        if (!log.enabled(level)) return;
        const auto micros =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started).count();
        char ms[32];
        std::snprintf(ms, sizeof ms, "%.3f", static_cast<double>(micros) / 1000.0);
        // The path only: bodies carry account numbers and race files, queries nothing we need.
        if (reason.empty()) {
            log.write(level, "request",
                      {{"method", std::string(method)},
                       {"path", std::string(path)},
                       {"status", std::to_string(status)},
                       {"ms", ms},
                       {"client", client}});
            return;
        }
        log.write(level, "request",
                  {{"method", std::string(method)},
                   {"path", std::string(path)},
                   {"status", std::to_string(status)},
                   {"ms", ms},
                   {"client", client},
                   {"reason", std::string(reason)}});
    }

    // Runs the route's handler and logs the request.
    Reply serve(const Route& route, const RequestParser& request, const std::string& client,
                Clock::time_point started) {
        return *serveWith(route.handle, request, client, started);
    }
    // The reply when the route can give one without waiting; empty (and nothing logged) when
    // it must go to a worker.
    std::optional<Reply> serveAtOnce(const Route& route, const RequestParser& request,
                                     const std::string& client, Clock::time_point started) {
        return serveWith(route.atOnce, request, client, started);
    }
    template <class Handle>
    std::optional<Reply> serveWith(Handle handle, const RequestParser& request,
                                   const std::string& client, Clock::time_point started) {
        const Request in{.body = request.body, .query = rawQuery(request.target), .client = client};
        std::optional<Reply> reply;
        try {
            reply = handle(handlers, in);
        } catch (const std::exception&) {
            reply = Reply{.status = 500, .body = "internal error"};
        }
        if (!reply) return reply;
        const std::string_view reason =
            reply->status >= 400 ? std::string_view(reply->body) : std::string_view{};
        logRequest(request.method, pathOf(request.target), reply->status, reason, client, started);
        return reply;
    }

    // Admission of a new connection under `mutex`; false when a cap is reached, with the
    // reason. A connection admitted is forgotten when it is destroyed.
    bool admit(const std::string& key, std::string_view& why);
    void forget(Connection* connection, const std::string& key);
    void accept();
    void shutDown();

    ServerConfig config;
    const Logger& log;
    Store store;
    RateLimiter limiter;
    std::unique_ptr<RaceCheck> races;
    Handlers handlers;

    // Connections by client key and in all, and the live ones for stop(); under `mutex`.
    std::mutex mutex;
    std::unordered_map<std::string, std::size_t> perClient;
    std::unordered_map<Connection*, std::weak_ptr<Connection>> live;
    std::size_t open = 0;
    std::size_t peak = 0;
    std::atomic<bool> stopping = false;
    bool perClientCap = true;
    bool localDatabase = false;  // SQLite: see Db
    std::size_t maxConnections = kMaxConnections;

    // One io_context per I/O thread, so a connection's handlers never race each other; the
    // listener runs on the first.
    std::vector<std::unique_ptr<net::io_context>> io;
    std::vector<net::executor_work_guard<net::io_context::executor_type>> keepRunning;
    std::optional<tcp::acceptor> acceptor;
    std::optional<net::steady_timer> acceptPause;
    std::size_t nextIo = 0;
    std::atomic<bool> listenerFailed = false;
    std::once_flag stopOnce;
    std::optional<net::thread_pool> workers;
    int port = 0;
};

// One client connection: requests are read one at a time from a persistent buffer, so
// pipelined requests are answered in the order they came, each under its own deadline.
class GameServer::Impl::Connection : public std::enable_shared_from_this<Connection> {
  public:
    Connection(Impl& server, net::io_context& io, tcp::socket socket, std::string peer,
               std::string key)
        : server_(server),
          io_(io),
          stream_(std::move(socket)),
          buffer_(kReadBufferBytes),
          peer_(std::move(peer)),
          key_(std::move(key)) {}

    ~Connection() { server_.forget(this, key_); }

    void start() {
        net::post(stream_.get_executor(), [self = shared_from_this()] { self->awaitRequest(); });
    }

    // From stop(): a connection waiting between requests goes now; one inside a request goes
    // after its reply. Cancelled, not closed: a request whose first bytes are already in is
    // in flight, and its read completes as if nothing had happened.
    void stopWhenIdle() {
        net::post(stream_.get_executor(), [self = shared_from_this()] {
            if (self->state_ == State::idle) self->stream_.cancel();
        });
    }

  private:
    enum class State { idle, reading, handling, writing, closing };

    void awaitRequest() {
        parser_.emplace();
        if (buffer_.size() > 0) {
            beginRequest();
            return;
        }
        state_ = State::idle;
        stream_.expires_after(kIdleTimeout);
        stream_.async_read_some(
            buffer_.prepare(kFirstReadBytes),
            [self = shared_from_this()](const error_code& ec, std::size_t bytes) {
                // A quiet close between requests, or an idle timeout: nothing to log.
                if (ec || bytes == 0) return self->finish();
                self->buffer_.commit(bytes);
                self->beginRequest();
            });
    }

    void beginRequest() {
        state_ = State::reading;
        started_ = Clock::now();
        scanned_ = 0;
        stream_.expires_after(kRequestDeadline);
        readHead();
    }

    // Beast's header limit bounds only the part of a header not yet parsed, and it parses
    // fields as they come, so a header arriving in pieces could grow past it. The whole block
    // must end within kMaxHeaderBytes of the request's start before the parser sees it.
    void readHead() {
        const std::string_view data(static_cast<const char*>(buffer_.data().data()),
                                    buffer_.size());
        const std::string_view window = data.substr(0, kMaxHeaderBytes);
        const std::size_t from = scanned_ > 3 ? scanned_ - 3 : 0;
        if (window.find("\r\n\r\n", from) != std::string_view::npos) {
            http::async_read_header(stream_, buffer_, *parser_,
                                    [self = shared_from_this()](const error_code& ec, std::size_t) {
                                        self->onHeader(ec);
                                    });
            return;
        }
        if (data.size() >= kMaxHeaderBytes) return refuse(http::error::header_limit);
        scanned_ = data.size();
        stream_.async_read_some(
            buffer_.prepare(std::min(kFirstReadBytes, kMaxHeaderBytes - data.size())),
            [self = shared_from_this()](const error_code& ec, std::size_t bytes) {
                if (ec) {
                    return self->refuse(
                        ec == net::error::eof ? error_code(http::error::partial_message) : ec);
                }
                self->buffer_.commit(bytes);
                self->readHead();
            });
    }

    void onHeader(const error_code& ec) {
        if (ec) return refuse(ec);
        if (parser_->is_done()) return onRequest({});
        if (!parser_->expectContinue) return readBody();
        static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        net::async_write(stream_, net::buffer(kContinue.data(), kContinue.size()),
                         [self = shared_from_this()](const error_code& wrote, std::size_t) {
                             if (wrote) return self->refuse(wrote);
                             self->readBody();
                         });
    }

    void readBody() {
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](const error_code& ec, std::size_t) {
                             self->onRequest(ec);
                         });
    }

    // A request that could not be read whole. It is answered when the connection can still
    // carry a reply, and logged with its client either way so an abuser can be found.
    void refuse(const error_code& ec) {
        const std::string client = server_.clientOf(peer_, parser_->forwardedFor);
        const std::string_view path = pathOf(parser_->target);
        if (ec == beast::error::timeout) {
            server_.logRequest(parser_->method, path, 408, "request not complete in time", client,
                               started_);
            return finish();
        }
        if (ec == http::error::end_of_stream || ec == http::error::partial_message ||
            ec == net::error::eof || ec == net::error::connection_reset ||
            ec == net::error::operation_aborted || ec == net::error::broken_pipe) {
            server_.logRequest(parser_->method, path, 400, "request cut short", client, started_);
            return finish();
        }
        const Refusal refusal = refusalOf(ec);
        server_.logRequest(parser_->method, path, refusal.status, refusal.reason, client, started_);
        send({.status = refusal.status, .body = std::string(refusal.reason)}, {}, true);
    }

    void onRequest(const error_code& ec) {
        if (ec) return refuse(ec);
        const RequestParser& request = *parser_;
        const std::string_view path = pathOf(request.target);
        const Route* route = nullptr;
        const Route* known = nullptr;
        for (const Route& candidate : kRoutes) {
            if (candidate.path != path) continue;
            known = &candidate;
            if (methodName(candidate.method) == request.method) route = &candidate;
        }
        const std::string client = server_.clientOf(peer_, request.forwardedFor);
        const bool close = !request.keep_alive() || ++served_ >= kKeepAliveRequests;
        if (!route) {
            const Reply reply = known ? Reply{.status = 405, .body = "method not allowed"}
                                      : Reply{.status = 404, .body = "not found"};
            server_.logRequest(request.method, path, reply.status, reply.body, client, started_);
            return send(reply, known ? methodName(known->method) : std::string_view{}, close);
        }
        if (route->method == Method::post &&
            beast::iequals(std::string_view(request.contentType).substr(0, 19),
                           "multipart/form-data")) {
            const Reply reply{.status = 415, .body = "multipart bodies are not accepted"};
            server_.logRequest(request.method, path, reply.status, reply.body, client, started_);
            return send(reply, {}, close);
        }
        state_ = State::handling;
        if (route->db == Db::none || (route->db == Db::reads && server_.localDatabase)) {
            return send(server_.serve(*route, request, client, started_), {}, close);
        }
        if (route->atOnce) {
            if (auto reply = server_.serveAtOnce(*route, request, client, started_)) {
                return send(std::move(*reply), {}, close);
            }
        }
        // On a worker, with the I/O thread kept running until the reply is back.
        net::post(*server_.workers, [self = shared_from_this(), route, client, close,
                                     work = net::make_work_guard(io_)]() mutable {
            Reply reply = self->server_.serve(*route, *self->parser_, client, self->started_);
            // The connection travels with its reply, so its last owner is always an I/O thread.
            const auto executor = self->stream_.get_executor();
            net::post(executor,
                      [self = std::move(self), close, reply = std::move(reply)]() mutable {
                          self->send(std::move(reply), {}, close);
                      });
        });
    }

    void send(Reply reply, std::string_view allow, bool close) {
        close = close || server_.stopping;
        state_ = State::writing;
        auto& response = response_.emplace(static_cast<http::status>(reply.status), 11);
        response.set(http::field::content_type, reply.contentType);
        if (reply.retryAfterSeconds > 0) {
            response.set(http::field::retry_after, std::to_string(reply.retryAfterSeconds));
        }
        if (!allow.empty()) response.set(http::field::allow, allow);
        response.keep_alive(!close);
        // A HEAD reply announces no body it does not send.
        if (parser_->verb != http::verb::head) response.body() = std::move(reply.body);
        response.prepare_payload();
        stream_.expires_after(kWriteDeadline);
        http::async_write(stream_, response,
                          [self = shared_from_this(), close](const error_code& ec, std::size_t) {
                              self->response_.reset();
                              if (ec) return self->finish();
                              if (close) return self->linger();
                              self->awaitRequest();
                          });
    }

    void linger() {
        state_ = State::closing;
        error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        buffer_.consume(buffer_.size());
        stream_.expires_after(kLingerTime);
        drain();
    }

    void drain() {
        stream_.async_read_some(
            buffer_.prepare(kFirstReadBytes),
            [self = shared_from_this()](const error_code& ec, std::size_t bytes) {
                self->lingered_ += bytes;
                if (ec || bytes == 0 || self->lingered_ > kLingerBytes) return self->finish();
                self->buffer_.consume(bytes);
                self->drain();
            });
    }

    // The connection goes when the last handler holding it is done.
    void finish() {
        state_ = State::closing;
        stream_.close();
    }

    Impl& server_;
    net::io_context& io_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<RequestParser> parser_;
    std::optional<http::response<http::string_body>> response_;
    std::string peer_;
    std::string key_;
    State state_ = State::idle;
    Clock::time_point started_;
    std::size_t scanned_ = 0;  // of the buffer, for the end of the header
    unsigned served_ = 0;
    std::size_t lingered_ = 0;
};

bool GameServer::Impl::admit(const std::string& key, std::string_view& why) {
    if (stopping) {
        why = "stopping";
        return false;
    }
    if (open >= maxConnections) {
        why = "too many connections";
        return false;
    }
    if (perClientCap) {
        std::size_t& count = perClient[key];
        if (count >= kConnectionsPerClient) {
            why = "too many connections from this client";
            return false;
        }
        ++count;
    }
    ++open;
    peak = std::max(peak, open);
    return true;
}

void GameServer::Impl::forget(Connection* connection, const std::string& key) {
    bool trim = false;
    {
        std::lock_guard lock(mutex);
        live.erase(connection);
        --open;
        if (perClientCap) {
            const auto it = perClient.find(key);
            if (it != perClient.end() && --it->second == 0) perClient.erase(it);
        }
        // A burst leaves its buffers in malloc's arenas: give them back once it is over.
        if (peak >= kTrimAfterConnections && open <= peak / 4) {
            peak = open;
            trim = true;
        }
    }
    if (trim) net::post(*workers, [] { malloc_trim(0); });
}

void GameServer::Impl::accept() {
    net::io_context& target = *io[nextIo];
    nextIo = (nextIo + 1) % io.size();
    acceptor->async_accept(target, [this, &target](const error_code& ec, tcp::socket socket) {
        if (ec == net::error::operation_aborted || !acceptor->is_open()) return;
        if (ec == net::error::no_descriptors || ec == net::error::no_buffer_space ||
            ec == net::error::no_memory) {
            log.write(LogLevel::warn, "accept_paused", {{"detail", ec.message()}});
            acceptPause->expires_after(kAcceptPause);
            acceptPause->async_wait([this](const error_code& waited) {
                if (!waited) accept();
            });
            return;
        }
        if (ec) {
            // Failures of one incoming connection (reset before it was taken) end only it.
            if (ec == net::error::connection_aborted || ec == net::error::connection_reset) {
                return accept();
            }
            log.write(LogLevel::error, "listener_failed", {{"detail", ec.message()}});
            listenerFailed = true;
            shutDown();
            return;
        }
        error_code endpointError;
        const tcp::endpoint peer = socket.remote_endpoint(endpointError);
        if (!endpointError) {
            const std::string address = peer.address().to_string();
            const std::string key = RateLimiter::clientKey(address);
            std::string_view why;
            std::shared_ptr<Connection> connection;
            socket.set_option(tcp::no_delay(true), endpointError);
            {
                std::lock_guard lock(mutex);
                if (admit(key, why)) {
                    connection = std::make_shared<Connection>(*this, target, std::move(socket),
                                                              address, key);
                    live.emplace(connection.get(), connection);
                }
            }
            if (connection) {
                connection->start();
            } else if (!stopping) {
                // Closed at once: the socket goes with this handler.
                log.write(LogLevel::warn, "connection_refused",
                          {{"client", address}, {"reason", std::string(why)}});
            }
        }
        accept();
    });
}

void GameServer::Impl::shutDown() {
    std::call_once(stopOnce, [this] {
        std::vector<std::shared_ptr<Connection>> held;
        {
            std::lock_guard lock(mutex);
            stopping = true;
            for (const auto& [raw, connection] : live) {
                if (auto strong = connection.lock()) held.push_back(std::move(strong));
            }
        }
        // Outside the lock: dropping the last hold on a connection destroys it, which locks.
        for (const auto& connection : held) connection->stopWhenIdle();
        held.clear();
        net::post(*io.front(), [this] {
            error_code ignored;
            acceptor->close(ignored);
            acceptPause->cancel();
        });
        // Each I/O thread returns once its connections are gone.
        for (auto& guard : keepRunning) guard.reset();
    });
}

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

    self.maxConnections = connectionLimit();
    self.perClientCap = config.rates.enabled && !config.trustForwardedFor;
    self.localDatabase = config.database.starts_with("sqlite:");
    for (unsigned i = 0; i < ioThreads(); ++i) {
        self.io.push_back(std::make_unique<net::io_context>(1));
        self.keepRunning.push_back(net::make_work_guard(*self.io.back()));
    }
    self.workers.emplace(workerThreads(config));
    self.acceptor.emplace(*self.io.front());
    self.acceptPause.emplace(*self.io.front());

    const auto cannotListen = [&] {
        why = "cannot listen on " + config.host + ":" + std::to_string(config.port) +
              " (address in use, or not an address of this machine)";
        return nullptr;
    };
    error_code ec;
    tcp::resolver resolver(*self.io.front());
    const auto endpoints =
        resolver.resolve(config.host, std::to_string(config.port),
                         tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    if (ec || endpoints.empty()) return cannotListen();
    bool bound = false;
    for (const auto& entry : endpoints) {
        tcp::acceptor& acceptor = *self.acceptor;
        error_code step;
        acceptor.open(entry.endpoint().protocol(), step);
        if (!step) acceptor.set_option(tcp::acceptor::reuse_address(true), step);
        if (!step) acceptor.bind(entry.endpoint(), step);
        if (!step) acceptor.listen(net::socket_base::max_listen_connections, step);
        if (!step) {
            bound = true;
            break;
        }
        acceptor.close(step);
    }
    if (!bound) return cannotListen();
    self.port = self.acceptor->local_endpoint(ec).port();
    if (ec || self.port <= 0) return cannotListen();
    return std::unique_ptr<GameServer>(new GameServer(std::move(impl)));
}

int GameServer::port() const {
    return impl_->port;
}

bool GameServer::run() {
    Impl& self = *impl_;
    net::post(*self.io.front(), [&self] {
        if (self.acceptor->is_open()) self.accept();
    });
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < self.io.size(); ++i) {
        threads.emplace_back([&self, i] { self.io[i]->run(); });
    }
    self.io.front()->run();
    for (auto& thread : threads) thread.join();
    self.workers->join();
    return !self.listenerFailed;
}

void GameServer::stop() {
    impl_->shutDown();
}

}  // namespace brimble::server
