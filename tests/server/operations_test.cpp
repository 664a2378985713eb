// What an operator relies on: per-client rate limits, logs that never carry a secret, and a
// SIGTERM that lets the server finish what it acknowledged and start again where it stopped.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "harness.h"

// Checks the server from its operator's side, in two ways. Rate limits and logs are tested on a
// server inside the test process, with settings and a log callback chosen by the test. Shutdown is
// tested on the real binary, which ServerProcess spawns, reads the port and log of through a pipe,
// and ends by signal. Two such processes run one after the other on the same database, so that
// what the first acknowledged can be compared with what the second finds.
extern char** environ;

namespace brimble::server::test {
namespace {

using ::testing::HasSubstr;

// Gives each test a fresh SQLite database. The aliases below only give the tests a suite name of
// their own; the fixture is the same.
class ScratchSqlite : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string skip;
        db_ = ScratchDatabase::make(Backend::sqlite, skip);
        // A backend that cannot be set up is a failure here, not a skipped test.
        ASSERT_TRUE(db_) << skip;
    }
    std::unique_ptr<ScratchDatabase> db_;
};

using RateLimits = ScratchSqlite;

TEST_F(RateLimits, EachClientGetsItsOwnAllowanceOfSignUpsNamesAndUploads) {
    // With trustForwardedFor on, the address passed as the last argument of post() stands for the
    // client, so one test process can act as several.
    ServerConfig config{
        .port = 0, .database = db_->address(), .trustForwardedFor = true, .workers = kTestWorkers};
    // A burst of 2 allows two requests at once and refuses the third. One per hour is too slow to
    // give an allowance back while the test runs.
    config.rates.rules = {
        {{.burst = 2, .perHour = 1}, {.burst = 2, .perHour = 1}, {.burst = 2, .perHour = 1}}};
    const Logger log(LogLevel::error);
    std::string why;
    const auto server = RunningServer::start(config, log, why);
    ASSERT_TRUE(server) << why;
    const int port = server->port();

    // An account from another client, so the limited client's own sign-ups stay untouched.
    const std::string helper = post(port, "/trivane/signup.php", signUpBody(), "10.0.0.9").body;
    const std::string account = helper.substr(0, helper.find(','));
    const std::vector<std::pair<std::string, std::string>> limited = {
        {"/trivane/signup.php", signUpBody()},
        {"/trivane/updatename.php", renameBody(account, "Flooder")},
        {"/trivane/create.php", uploadBody({.account = account})},
    };
    // The same client starts each path with a full allowance although it has used up the one
    // before, so the three are counted apart.
    for (const auto& [path, body] : limited) {
        EXPECT_EQ(post(port, path, body, "10.0.0.1").status, 200) << path;
        EXPECT_EQ(post(port, path, body, "10.0.0.1").status, 200) << path;
        const HttpReply refused = post(port, path, body, "10.0.0.1");
        EXPECT_EQ(refused.status, 429) << path;
        EXPECT_FALSE(refused.retryAfter.empty()) << path;
        EXPECT_EQ(post(port, path, body, "10.0.0.2").status, 200) << "another client, " << path;
    }
    // Reading is never limited.
    for (int i = 0; i < 10; ++i) {
        // Ten reads, well over the burst of 2, from the very client that has just been refused
        // everywhere else.
        EXPECT_EQ(post(port, "/trivane/getraces.php", trackListBody(1, 5, 1), "10.0.0.1").status,
                  200);
    }
}

TEST(RateLimitClients, AnIpv6NetworkCountsAsOneClient) {
    // The two addresses share their first four groups, 64 bits, and differ only after them. The
    // next pair differs in the fourth group and must stay apart.
    EXPECT_EQ(RateLimiter::clientKey("2001:db8:1:2:aaaa::1"),
              RateLimiter::clientKey("2001:db8:1:2:bbbb::7"));
    EXPECT_NE(RateLimiter::clientKey("2001:db8:1:2::1"), RateLimiter::clientKey("2001:db8:1:3::1"));
    // An IPv4 address written in its IPv6-mapped form gets the key of the plain address.
    EXPECT_EQ(RateLimiter::clientKey("::ffff:192.0.2.1"), "192.0.2.1");
}

using Logs = ScratchSqlite;

TEST_F(Logs, NeverCarryAnAccountNumberOrARaceFile) {
    std::mutex mutex;
    std::vector<std::string> lines;
    // Debug is used so that the more detailed lines are searched as well.
    const Logger log(LogLevel::debug, [&](std::string_view line) {
        std::lock_guard lock(mutex);
        lines.emplace_back(line);
    });
    ServerConfig config{.port = 0, .database = db_->address(), .workers = kTestWorkers};
    config.rates.enabled = false;
    std::string why;
    // Built from the same seed as the upload below, so this is the content whose traces are looked
    // for in the log.
    const std::string file = uploadedFile({.seed = 4});
    std::string account;
    {
        // The server lives only in this block, so it is gone before the lines are searched.
        const auto server = RunningServer::start(config, log, why);
        ASSERT_TRUE(server) << why;
        const std::string reply = server->post("/trivane/signup.php", signUpBody()).body;
        account = reply.substr(0, reply.find(','));
        server->post("/trivane/updatename.php", renameBody(account, "Quiet"));
        server->post("/trivane/updatename.php", renameBody(account, "bad,name"));
        const std::string stored =
            server->post("/trivane/create.php", uploadBody({.account = account, .seed = 4})).body;
        EXPECT_THAT(stored, ::testing::StartsWith("stored,"))
            << "a stored race: the server had the file to log";
        server->post("/trivane/create.php", uploadBody({.account = account, .kart = 0}));
        // "stored," is seven characters, so the rest of the reply is the race's number.
        server->get("/trivane/download.php?RaceID=" + stored.substr(7));
    }
    std::lock_guard lock(mutex);
    // Six requests were made above. Without this check an empty log would pass the loop below.
    ASSERT_GE(lines.size(), 6u);
    for (const std::string& line : lines) {
        EXPECT_THAT(line, ::testing::Not(HasSubstr(account)));
        // Only the first 30 characters are looked for, so a line holding a shortened copy is
        // caught too. The next check does the same for the base64 form.
        EXPECT_THAT(line, ::testing::Not(HasSubstr(file.substr(0, 30))));
        EXPECT_THAT(line, ::testing::Not(HasSubstr(base64(file).substr(0, 30))));
        EXPECT_EQ(line.find('\n'), std::string::npos) << "one line per entry";
    }
}

// The real brimble-server binary as a child process, its stderr read through a pipe.
class ServerProcess {
  public:
    // Returns once the child has logged its port or its output has ended. In a failure port()
    // stays 0, which tests must check before going on.
    explicit ServerProcess(const std::string& database) {
        int pipeFds[2];
        // With O_CLOEXEC the child keeps only the copy made on its stderr, so the pipe ends when
        // that is closed.
        if (pipe2(pipeFds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
        std::vector<std::string> args = {
            BRIMBLE_SERVER_BINARY, "--listen", "127.0.0.1:0", "--db", database, "--no-rate-limits"};
        // These pointers lead into the strings of args, which must stay unchanged until the spawn
        // is done. The null pointer ends the list.
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // While the parent held this end open, read() would never report the end of the output,
        // and the loop below and the drainer could wait forever.
        close(pipeFds[1]);
        output_ = pipeFds[0];
        // The port is in the line that says the server listens; everything after it is drained
        // so the child never blocks on a full pipe.
        std::string line;
        char c = 0;
        while (port_ == 0 && read(output_, &c, 1) == 1) {
            if (c != '\n') {
                line += c;
                continue;
            }
            const auto at = line.find(" port=");
            if (line.find("event=listening") != std::string::npos && at != std::string::npos) {
                // " port=" is six characters, so the number starts at offset 6 from the match.
                port_ = std::atoi(line.c_str() + at + 6);
            }
            // No lock is needed yet, as the drainer thread starts only after this loop.
            log_ += line + "\n";
            line.clear();
        }
        drainer_ = std::thread([this] {
            char buffer[4096];
            ssize_t n = 0;
            while ((n = read(output_, buffer, sizeof buffer)) > 0) {
                // Taken only for the append and not around read(), so log() never waits for the
                // child to write something.
                std::lock_guard lock(mutex_);
                log_.append(buffer, static_cast<std::size_t>(n));
            }
        });
    }

    ~ServerProcess() {
        // The child must be gone before the join, because the drainer ends only when the pipe
        // does. The pipe is closed last, when no thread reads it any more. A child that
        // terminate() has already reaped is left alone, since its number may belong to another
        // process.
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (drainer_.joinable()) drainer_.join();
        if (output_ >= 0) close(output_);
    }

    int port() const { return port_; }

    // SIGTERM, then the exit status once the child has finished.
    int terminate() {
        // Call it once, and only for a child that started: with pid_ at -1, kill() would signal
        // every process it may reach.
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        exited_ = true;
        // A death by signal gives 128 plus its number, for example 137 for SIGKILL, so it cannot
        // be mistaken for a clean exit with 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string log() {
        std::lock_guard lock(mutex_);
        return log_;
    }

  private:
    pid_t pid_ = -1;
    int output_ = -1;
    int port_ = 0;
    bool exited_ = false;
    std::thread drainer_;
    std::mutex mutex_;
    std::string log_;
};

using Shutdown = ScratchSqlite;

TEST_F(Shutdown, SigtermLosesNoAcknowledgedUpload) {
    constexpr int kUploaders = 6;
    constexpr int kAcknowledgedBeforeStop = 30;
    std::vector<std::string> accounts;
    // Each thread writes only its own slot, and the slots are read after the threads are joined,
    // so no lock is needed.
    std::vector<int> bestAcknowledged(kUploaders, 0);  // tenths; 0 = none
    {
        ServerProcess server(db_->address());
        ASSERT_GT(server.port(), 0) << server.log();
        for (int i = 0; i < kUploaders; ++i) {
            const std::string reply = post(server.port(), "/trivane/signup.php", signUpBody()).body;
            accounts.push_back(reply.substr(0, reply.find(',')));
            post(server.port(), "/trivane/updatename.php",
                 renameBody(accounts.back(), "Stopper" + std::to_string(i)));
        }
        // Every uploader keeps improving its time until the server goes away; SIGTERM comes
        // while they are all still sending.
        std::atomic<int> acknowledged = 0;
        std::vector<std::thread> uploaders;
        for (int i = 0; i < kUploaders; ++i) {
            uploaders.emplace_back([&, i] {
                // Times only go down, so the last acknowledged one is also the best. 2999 is sent
                // as "299.9".
                for (int tenths = 2999; tenths > 0; --tenths) {
                    const std::string timer =
                        std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
                    const HttpReply reply =
                        post(server.port(), "/trivane/create.php",
                             uploadBody({.account = accounts[i], .track = 4, .timer = timer}));
                    if (reply.status == 0) return;  // the server has gone
                    if (reply.status == 200) {
                        bestAcknowledged[i] = tenths;
                        ++acknowledged;
                    }
                }
            });
        }
        // Bounds the wait for 30 acknowledged uploads to a minute, so a server that refuses them
        // fails the test instead of hanging it.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (acknowledged < kAcknowledgedBeforeStop &&
               std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::yield();
        }
        EXPECT_GE(acknowledged, kAcknowledgedBeforeStop) << "uploads stopped being acknowledged";
        EXPECT_EQ(server.terminate(), 0) << server.log();
        // The uploaders end by themselves when post() returns status 0, now that the server is
        // gone.
        for (auto& uploader : uploaders) uploader.join();
        EXPECT_THAT(server.log(), HasSubstr("event=stopped"));
    }

    ServerProcess again(db_->address());
    ASSERT_GT(again.port(), 0) << again.log();
    for (int i = 0; i < kUploaders; ++i) {
        // An uploader without an acknowledged race would leave nothing to compare.
        ASSERT_GT(bestAcknowledged[i], 0);
        const auto listed = records(post(again.port(), "/trivane/searchraces.php",
                                         searchBody("Stopper" + std::to_string(i), 1))
                                        .body);
        // Many uploads were acknowledged for this name, but the search lists a single record for
        // it.
        ASSERT_EQ(listed.size(), 1u);
        ASSERT_EQ(listed[0].size(), 10u);
        // The listed race is the last acknowledged one, or one the server finished after it.
        const double listedTime = std::stod(listed[0][2]);
        // The listed time is in seconds, so it is multiplied by ten to compare in tenths; 0.01
        // absorbs floating-point rounding. A higher time would mean that an acknowledged upload
        // was lost.
        EXPECT_LE(listedTime * 10, bestAcknowledged[i] + 0.01) << "uploader " << i;
    }
    EXPECT_EQ(again.terminate(), 0) << again.log();
}

}  // namespace
}  // namespace brimble::server::test
