// The server as an exposed client meets it: requests that try the HTTP layer's limits, sent
// byte for byte over raw loopback sockets, and what comes back (status, Allow, a closed
// connection, a log line naming the client).
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

#include "harness.h"

namespace brimble::server::test {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using Clock = std::chrono::steady_clock;

// Drives the server with hand-written bytes and parses the replies itself, so that malformed,
// oversized and half-finished requests reach it unchanged. RawConnection gathers what arrives in
// one buffer and cuts whole replies off its front, so pipelined answers come out one by one. The
// HostileClients fixture gives each test its own server on a scratch SQLite database and collects
// the server's log lines under a mutex, because the server logs from its own threads. Its tests
// send bytes, check the replies or the closing of the connection, and some then search the log.
// The last test runs a GameServer on a thread of its own to watch it stop.
struct RawReply {
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;

    // The lookup is exact, so callers pass the name in lower case. A missing header and an empty
    // one both give an empty string; a test that must tell them apart asks headers.contains().
    std::string header(const std::string& name) const {
        const auto it = headers.find(name);
        return it == headers.end() ? std::string{} : it->second;
    }
};

std::string lower(std::string text) {
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char can hold for bytes above 0x7F.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// One TCP connection from a loopback address of our choice, written and read raw.
class RawConnection {
  public:
    // Binding to `from` before connecting is what makes the server see that address as the client.
    // If a step fails, fd_ goes back to -1, which connected() reports.
    RawConnection(int port, const char* from = "127.0.0.1") {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port is left at zero, so the kernel picks a free one and many connections can share
        // one source address.
        sockaddr_in local{.sin_family = AF_INET};
        inet_pton(AF_INET, from, &local.sin_addr);
        sockaddr_in server{.sin_family = AF_INET, .sin_port = htons(static_cast<uint16_t>(port))};
        inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            connect(fd_, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~RawConnection() {
        if (fd_ >= 0) close(fd_);
    }
    // The destructor closes fd_, so a copy would close the same descriptor twice, perhaps after
    // the number had been given to another socket.
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // Tells only whether the constructor got through. A close by the server later on does not
    // change it; that is what closedWithin() is for.
    bool connected() const { return fd_ >= 0; }

    // False once the server is gone.
    bool send(std::string_view bytes) {
        while (!bytes.empty()) {
            // The kernel may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a
            // write to a closed connection into an error return; without it SIGPIPE would end the
            // whole test binary.
            const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

    // Reads until `count` whole replies have come, the server closes, or `wait` has passed.
    // Interim 100 replies are counted in `continues`, not returned.
    std::vector<RawReply> replies(std::size_t count, std::chrono::milliseconds wait = 5s) {
        std::vector<RawReply> out;
        // One deadline covers all the replies together, so a server that sends slowly cannot
        // stretch the wait with each read.
        const auto until = Clock::now() + wait;
        while (out.size() < count) {
            RawReply reply;
            // The buffer is tried before the socket, since one read can bring several replies.
            // Reading first could wait out the deadline for bytes that are already here.
            if (take(reply)) {
                if (reply.status == 100) {
                    ++continues;
                } else {
                    out.push_back(std::move(reply));
                }
                continue;
            }
            // On a close or a timeout the replies so far are returned, so the result may be
            // shorter than `count` and callers check its size.
            if (!readSome(until)) break;
        }
        return out;
    }

    // Status 0 means that no whole reply came, a value no real status line has, so tests can use
    // it to expect silence.
    RawReply reply(std::chrono::milliseconds wait = 5s) {
        auto got = replies(1, wait);
        return got.empty() ? RawReply{} : got.front();
    }

    // True when the server closes the connection within `wait`; what it sends first is kept.
    bool closedWithin(std::chrono::milliseconds wait) {
        const auto until = Clock::now() + wait;
        // readSome() returns false both at the deadline and on a close, so closed_ decides which
        // it was. The bytes read stay in in_, where a later reply() still finds them.
        while (readSome(until)) {
        }
        return closed_;
    }

    // Adds up over the life of the connection and is not reset between calls to replies().
    int continues = 0;

  private:
    // Waits for bytes until the deadline and appends one read to in_. False means that nothing was
    // added: time ran out, or the connection ended, and only the latter sets closed_.
    bool readSome(Clock::time_point until) {
        if (closed_) return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        // The cast drops fractions, so less than a millisecond left counts as none. A negative
        // value must not reach poll(), which would take it as waiting without limit.
        if (left <= 0ms) return false;
        pollfd p{.fd = fd_, .events = POLLIN};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        char buffer[16384];
        const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
        // Zero is an orderly end and a negative result an error such as a reset. Both count as
        // closed, since a server that closes with unread request bytes may cause a reset.
        if (n <= 0) {
            closed_ = true;
            return false;
        }
        in_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    // One whole reply off the front of what has come, if there is one.
    bool take(RawReply& reply) {
        // Until a whole reply is there this returns false and leaves in_ as it is, so the next
        // attempt parses again from the start with more bytes.
        const std::size_t end = in_.find("\r\n\r\n");
        if (end == std::string::npos) return false;
        const std::vector<std::string> lines = split(in_.substr(0, end), '\n');
        // "HTTP/1.1 200" is 12 characters long and the status starts at offset 9, so a shorter
        // line has no complete status to read.
        if (lines.front().size() < 12) return false;
        reply.status = std::atoi(lines.front().c_str() + 9);
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const std::size_t colon = lines[i].find(':');
            if (colon == std::string::npos) continue;
            std::string value = lines[i].substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            // Splitting at the line feed leaves a carriage return on each line but the last, whose
            // own was cut off with the blank line.
            if (!value.empty() && value.back() == '\r') value.pop_back();
            // If a header comes twice, the later value replaces the earlier one.
            reply.headers[lower(lines[i].substr(0, colon))] = value;
        }
        // A reply without Content-Length is taken to have no body, which is what an interim 100
        // needs.
        const std::size_t length = reply.headers.contains("content-length")
                                       ? std::stoul(reply.header("content-length"))
                                       : 0;
        if (in_.size() < end + 4 + length) return false;
        reply.body = in_.substr(end + 4, length);
        // Removes just this reply: header block, the four bytes of the blank line, and the body.
        // The next pipelined reply then starts at the front.
        in_.erase(0, end + 4 + length);
        return true;
    }

    int fd_ = -1;
    bool closed_ = false;
    std::string in_;
};

// Builds a well-formed request unless the caller's headers spoil it. Each line in `headers` must
// bring its own CRLF, because the blank line follows directly.
std::string request(const std::string& method, const std::string& target,
                    const std::string& headers = {}, const std::string& body = {}) {
    std::string out = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers;
    // Added whenever there is a body, even if `headers` already holds a length. The duplicate
    // Content-Length cases rely on this, and the cases that count fields include it in their sum.
    if (!body.empty()) out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return out + "\r\n" + body;
}

// Numbers the names so that no field repeats another: fields(2) gives X-Pad-0 and X-Pad-1.
std::string fields(std::size_t count, const std::string& value = "1") {
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += "X-Pad-" + std::to_string(i) + ": " + value + "\r\n";
    return out;
}

// Exactly 31 bytes, 1f in hexadecimal. The tests write that length out by hand in Content-Length
// and chunk headers, so changing this text means changing those too.
const std::string kListBody = "CurrentTrack=1&NumLaps=5&Page=1";

class HostileClients : public ::testing::Test {
  protected:
    // A fatal assertion here keeps the test body from running, so the tests can use server_
    // without checking it. Port 0 lets the system choose a free port, which port() then reports.
    void SetUp() override {
        std::string skip;
        db_ = ScratchDatabase::make(Backend::sqlite, skip);
        ASSERT_TRUE(db_) << skip;
        ServerConfig config{.port = 0, .database = db_->address(), .workers = kTestWorkers};
        std::string why;
        server_ = RunningServer::start(config, log_, why);
        ASSERT_TRUE(server_) << why;
    }

    int port() const { return server_->port(); }

    // Returns a copy made under the lock, so a test can search it at leisure while server threads
    // go on logging.
    std::vector<std::string> logLines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

    void clearLog() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

    // The request log line with this status, naming this client.
    bool logged(int status, const std::string& client = "127.0.0.1") {
        // All three parts must be on the same line. The space after the status makes the number
        // match whole.
        for (const std::string& line : logLines()) {
            if (line.find("event=request") != std::string::npos &&
                line.find(" status=" + std::to_string(status) + " ") != std::string::npos &&
                line.find(" client=" + client) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // Members are destroyed in reverse order, so the server goes first, while the database, the
    // logger, and the lines and mutex its callback uses still exist. Keep server_ last.
    std::mutex mutex_;
    std::vector<std::string> lines_;
    const Logger log_{LogLevel::info, [this](std::string_view line) {
                          std::lock_guard lock(mutex_);
                          lines_.emplace_back(line);
                      }};
    std::unique_ptr<ScratchDatabase> db_;
    std::unique_ptr<RunningServer> server_;
};

// Each case gets a connection of its own, because many end with the server closing it and a
// leftover byte must not reach the next case.
TEST_F(HostileClients, RequestsThatTryTheLimitsGetTheirStatusAndALogLine) {
    struct Case {
        std::string label;
        std::string bytes;
        int status;
        std::string allow = {};  // the Allow header a 405 must carry
        bool closes = false;     // the server ends the connection after the reply
    };
    const std::string list = "/trivane/getraces.php";
    const std::string form = "Content-Type: application/x-www-form-urlencoded\r\n";
    // Host and Content-Length count as fields, so 98 padding fields make 100 and 99 make 101.
    // Seventeen fields of about 1,012 bytes pass 16 KiB while staying far below 100 fields, so
    // size alone is tried there. The endless header block has no blank line, so its refusal cannot
    // wait for one. The chunk size 60000 is hexadecimal, 393,216 bytes; the 400000 case sends no
    // body at all and must be refused on the announced length.
    const std::vector<Case> cases = {
        {"100 header fields", request("POST", list, fields(98), kListBody), 200},
        {"101 header fields", request("POST", list, fields(99), kListBody), 431, {}, true},
        {"10,000 header fields", request("GET", "/healthz", fields(10'000)), 431, {}, true},
        {"15 KiB of header",
         request("GET", "/healthz", "X-Big: " + std::string(15 * 1024, 'a') + "\r\n"), 200},
        {"15 KiB of header in short fields",
         request("GET", "/healthz", fields(15, std::string(1000, 'a'))), 200},
        {"17 KiB of header in short fields",
         request("GET", "/healthz", fields(17, std::string(1000, 'a'))),
         431,
         {},
         true},
        {"17 KiB of header",
         request("GET", "/healthz", "X-Big: " + std::string(17 * 1024, 'a') + "\r\n"),
         431,
         {},
         true},
        {"a header block that never ends",
         "GET /healthz HTTP/1.1\r\n" + fields(8'000),
         431,
         {},
         true},
        {"two equal Content-Length",
         request("POST", list, form + "Content-Length: 31\r\n", kListBody),
         400,
         {},
         true},
        {"two different Content-Length",
         request("POST", list, form + "Content-Length: 5\r\n", kListBody),
         400,
         {},
         true},
        {"a listed Content-Length",
         "POST " + list + " HTTP/1.1\r\nHost: x\r\nContent-Length: 31, 31\r\n\r\n" + kListBody,
         400,
         {},
         true},
        {"Content-Length then Transfer-Encoding",
         "POST " + list +
             " HTTP/1.1\r\nHost: x\r\nContent-Length: 31\r\nTransfer-Encoding: chunked\r\n\r\n" +
             kListBody,
         400,
         {},
         true},
        {"Transfer-Encoding then Content-Length",
         "POST " + list +
             " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nContent-Length: 31\r\n\r\n" +
             kListBody,
         400,
         {},
         true},
        {"a coding other than chunked",
         "POST " + list + " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip\r\n\r\n" + kListBody,
         400,
         {},
         true},
        {"Transfer-Encoding twice",
         "POST " + list +
             " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: "
             "chunked\r\n\r\n0\r\n\r\n",
         400,
         {},
         true},
        {"a chunked body",
         "POST " + list + " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n1f\r\n" +
             kListBody + "\r\n0\r\n\r\n",
         200},
        {"a chunked body over the limit",
         "POST /trivane/create.php HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: "
         "chunked\r\n\r\n60000\r\n" +
             std::string(0x60000, 'a') + "\r\n0\r\n\r\n",
         413,
         {},
         true},
        {"a length over the limit",
         "POST /trivane/create.php HTTP/1.1\r\nHost: x\r\nContent-Length: 400000\r\n\r\n",
         413,
         {},
         true},
        {"GET on a POST path", request("GET", "/trivane/signup.php"), 405, "POST"},
        {"POST on a GET path", request("POST", "/healthz", form, "a=b"), 405, "GET"},
        {"PUT /healthz", request("PUT", "/healthz", {}, "ok"), 405, "GET"},
        {"DELETE on an upload", request("DELETE", "/trivane/create.php"), 405, "POST"},
        {"HEAD on a GET path", request("HEAD", "/trivane/download.php?RaceID=1"), 405, "GET"},
        {"an unknown path", request("PUT", "/trivane/nothing.php"), 404},
        {"a request line of one word", "GARBAGE\r\n\r\n", 400, {}, true},
        {"a request line without a version", "GET /healthz\r\nHost: x\r\n\r\n", 400, {}, true},
        {"a field without a colon", "GET /healthz HTTP/1.1\r\nHost x\r\n\r\n", 400, {}, true},
    };
    for (const Case& c : cases) {
        RawConnection client(port());
        ASSERT_TRUE(client.connected());
        // The result is not checked: the server may refuse and close before it has taken all the
        // bytes, and the reply is what counts.
        client.send(c.bytes);
        const RawReply reply = client.reply();
        EXPECT_EQ(reply.status, c.status) << c.label;
        if (c.bytes.starts_with("HEAD")) {
            // The general parser waits for as many body bytes as are announced, so a HEAD reply
            // with a nonzero length would never count as complete here.
            EXPECT_EQ(reply.header("content-length"), "0") << c.label << ": no body announced";
        } else {
            EXPECT_FALSE(reply.body.empty()) << c.label << ": a reply says why";
        }
        if (!c.allow.empty()) {
            EXPECT_EQ(reply.header("allow"), c.allow) << c.label;
        }
        if (c.closes) {
            EXPECT_TRUE(client.closedWithin(2s)) << c.label;
            EXPECT_EQ(reply.header("connection"), "close") << c.label;
        }
        // Looked up once, without waiting, so the server has to have logged the request by the
        // time its reply is read.
        EXPECT_TRUE(logged(c.status)) << c.label << ": no log line names the client";
        // Several cases share a status; without this an earlier case's line would satisfy a later
        // one.
        clearLog();
    }
}

TEST_F(HostileClients, PipelinedRequestsAreAllAnsweredInOrder) {
    RawConnection client(port());
    ASSERT_TRUE(client.connected());
    const std::string form = "Content-Type: application/x-www-form-urlencoded\r\n";
    // All five go out in one string before any reply is read. Their replies differ in status or
    // body, so a swapped pair would show.
    client.send(request("GET", "/healthz") + request("GET", "/apps/icon.png?game=none") +
                request("POST", "/trivane/getraces.php", form, kListBody) +
                request("GET", "/trivane/download.php") + request("GET", "/nothing"));
    const std::vector<RawReply> replies = client.replies(5);
    ASSERT_EQ(replies.size(), 5u);
    EXPECT_EQ(replies[0].status, 200);
    EXPECT_EQ(replies[0].body, "ok");
    EXPECT_EQ(replies[1].status, 404);
    EXPECT_EQ(replies[2].status, 200);
    EXPECT_EQ(replies[2].body, "NAN");
    // The RaceID is missing, yet the connection must stay open: the fifth request is still
    // answered after this 400.
    EXPECT_EQ(replies[3].status, 400);
    EXPECT_EQ(replies[4].status, 404);
    EXPECT_EQ(replies[4].body, "not found");
}

TEST_F(HostileClients, AClientAskingToContinueGetsItsBodyRead) {
    // curl asks before sending a body over 1 KiB, as the game's uploads are.
    RawConnection client(port());
    ASSERT_TRUE(client.connected());
    client.send(
        "POST /trivane/getraces.php HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n"
        "Content-Length: 31\r\n\r\n");
    // A 100 is not returned by replies(), so this waits the full second and would catch a final
    // reply sent before the body.
    EXPECT_TRUE(client.replies(1, 1s).empty()) << "nothing but 100 before the body";
    EXPECT_EQ(client.continues, 1);
    client.send(kListBody);
    const RawReply reply = client.reply();
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "NAN");
}

TEST_F(HostileClients, ARangeRequestGetsTheWholeReplyOnce) {
    // Thousands of overlapping ranges once made a reply thousands of times the file.
    const std::string page = server_->get("/apps/android.asp").body;
    // With an empty page the body comparison below would prove nothing.
    ASSERT_FALSE(page.empty());
    std::string ranges = "Range: bytes=0-";
    // Three bytes each, so the field comes to about 8,100 bytes, below the 15 KiB of header that
    // the server accepts in the limits test.
    for (int i = 0; i < 2700; ++i) ranges += ",0-";
    RawConnection client(port());
    ASSERT_TRUE(client.connected());
    client.send(request("GET", "/apps/android.asp", ranges + "\r\n"));
    const RawReply reply = client.reply();
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, page);
    EXPECT_FALSE(reply.headers.contains("content-range"));
}

TEST_F(HostileClients, ATricklingClientIsDroppedAtTheRequestDeadlineWhileOthersAreServed) {
    RawConnection trickler(port());
    ASSERT_TRUE(trickler.connected());
    trickler.send("GET /healthz HTTP/1.1\r\n");
    // A byte every quarter second never leaves a read waiting long; only a deadline for the
    // whole request ends it. The loop runs out at four deadlines.
    bool dropped = false;
    bool othersServed = true;
    const auto giveUp = Clock::now() + 4 * kRequestDeadline;
    for (int i = 0; !dropped && Clock::now() < giveUp; ++i) {
        // A write can still succeed just after the server has closed, so a failed send is only one
        // sign; closedWithin() below is the other and also paces the bytes.
        if (!trickler.send("X")) {
            dropped = true;
            break;
        }
        dropped = trickler.closedWithin(250ms);
        // Every eighth turn, about every two seconds, an ordinary request must get through. Once
        // one fails, the result stays false.
        if (i % 8 == 0) othersServed = othersServed && server_->get("/healthz").status == 200;
    }
    EXPECT_TRUE(dropped) << "the trickling client outlived " << 4 * kRequestDeadline.count()
                         << " s";
    EXPECT_TRUE(othersServed);
    // The deadline closes the socket before the refusal is logged.
    bool logged408 = false;
    // Up to 100 tries 20 ms apart, so the line has about two seconds to appear.
    for (int i = 0; i < 100 && !logged408; ++i) {
        logged408 = logged(408);
        if (!logged408) std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(logged408);
}

TEST_F(HostileClients, OneAddressCannotTakeEveryConnection) {
    // Held by pointer because a RawConnection can be neither copied nor moved, which a growing
    // vector would need.
    std::vector<std::unique_ptr<RawConnection>> held;
    for (std::size_t i = 0; i < kConnectionsPerClient; ++i) {
        held.push_back(std::make_unique<RawConnection>(port()));
        ASSERT_TRUE(held.back()->connected());
    }
    // One more from the same address is closed unanswered; another address is served.
    RawConnection extra(port());
    extra.send(request("GET", "/healthz"));
    // Status 0 here means the connection ended without a reply.
    EXPECT_EQ(extra.reply(2s).status, 0);
    EXPECT_TRUE(extra.closedWithin(2s));
    RawConnection neighbour(port(), "127.0.0.2");
    neighbour.send(request("GET", "/healthz"));
    EXPECT_EQ(neighbour.reply().status, 200);
    // The held connections still work, and one closed makes room again.
    held.front()->send(request("GET", "/healthz"));
    EXPECT_EQ(held.front()->reply().status, 200);
    // Destroying the connection closes its socket, which gives one place back.
    held.erase(held.begin());
    int status = 0;
    // The server notices the close in its own time, so early attempts may still be refused; each
    // one uses a new connection.
    for (int attempt = 0; attempt < 50 && status != 200; ++attempt) {
        RawConnection again(port());
        again.send(request("GET", "/healthz"));
        status = again.reply(1s).status;
        if (status != 200) std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(status, 200);
    bool refusalLogged = false;
    for (const std::string& line : logLines()) {
        refusalLogged =
            refusalLogged || (line.find("event=connection_refused") != std::string::npos &&
                              line.find("client=127.0.0.1") != std::string::npos);
    }
    EXPECT_TRUE(refusalLogged);
}

TEST(Stopping, AnswersTheRequestInFlightAndClosesIdleConnections) {
    std::string skip;
    const auto db = ScratchDatabase::make(Backend::sqlite, skip);
    ASSERT_TRUE(db) << skip;
    const Logger log(LogLevel::error);
    std::string why;
    auto server = GameServer::open({.port = 0, .database = db->address(), .workers = 4}, log, why);
    ASSERT_TRUE(server) << why;
    std::atomic<bool> returned = false;
    // run() blocks until the server is stopped, so it needs its own thread. The lambda refers to
    // locals of this test, which must outlive it.
    std::thread serving([&] {
        server->run();
        returned = true;
    });
    RawConnection idle(server->port());
    idle.send(request("GET", "/healthz"));
    EXPECT_EQ(idle.reply().status, 200);
    RawConnection busy(server->port());
    // The blank line is held back, so the request has begun but is not complete when stop() is
    // called.
    busy.send("GET /healthz HTTP/1.1\r\nHost: x\r\n");
    // Gives the server time to read the unfinished request; otherwise the connection could still
    // look idle when it stops.
    std::this_thread::sleep_for(100ms);
    server->stop();
    EXPECT_TRUE(idle.closedWithin(2s)) << "a connection between requests waits for nothing";
    busy.send("\r\n");
    const RawReply reply = busy.reply();
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.header("connection"), "close");
    EXPECT_TRUE(busy.closedWithin(2s));
    // Waits at most ten seconds, so a run() that does not return fails the test instead of
    // blocking in join().
    for (int i = 0; i < 500 && !returned; ++i) std::this_thread::sleep_for(20ms);
    // Left running, the thread ends the test binary rather than hanging it.
    ASSERT_TRUE(returned) << "run() did not return after stop()";
    serving.join();
}

}  // namespace
}  // namespace brimble::server::test
