// The layer under the store, on both drivers (SQLite, and PostgreSQL when BRIMBLE_TEST_PG names
// one): the schema migration decides the same way whatever the driver, and the pool neither
// loses a connection to an exception nor keeps a request waiting for ever.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>

#include "handlers.h"
#include "harness.h"
#include "migrate.h"
#include "pool.h"

namespace brimble::server::test {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Long enough that a working pool never misses it, short enough that the tests stay quick.
constexpr auto kShortWait = 200ms;
// Only a pool that waits for ever keeps a request past this.
constexpr auto kWatchdog = 30s;

class DatabaseTest : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override { ScratchDatabase::makeOrSkip(GetParam(), scratch_); }

    // A bare connection, for setting up a database as an older or newer server left it.
    std::unique_ptr<Connection> connect() {
        std::string why;
        driver_ = openDriver(scratch_->address(), why);
        if (!driver_) {
            ADD_FAILURE() << why;
            return nullptr;
        }
        auto connection = driver_->connect(Access::write, why);
        if (!connection) ADD_FAILURE() << why;
        return connection;
    }

    void setUp(const std::vector<std::string>& statements) {
        auto connection = connect();
        ASSERT_TRUE(connection);
        for (const std::string& sql : statements) {
            const DbResult result = connection->exec(sql);
            ASSERT_EQ(result.error, DbError::none) << sql << ": " << result.detail;
        }
    }

    // What schema_version holds; "(unreadable)" when the query fails.
    std::string versionHeld() {
        auto connection = connect();
        if (!connection) return "(no connection)";
        const DbResult result = connection->exec(kReadVersion);
        if (result.error != DbError::none || result.rows.empty()) return "(unreadable)";
        return result.rows[0][0];
    }

    std::unique_ptr<ScratchDatabase> scratch_;
    std::unique_ptr<Driver> driver_;
};

// The statements that leave a database as a server of `version` did.
std::vector<std::string> schemaOf(int version) {
    std::vector<std::string> sql = {std::string(kCreateVersionTable)};
    for (const Migration& migration : migrations()) {
        if (migration.version > version) break;
        for (std::string_view statement : migration.statements) sql.emplace_back(statement);
    }
    if (version > 0)
        sql.push_back("INSERT INTO schema_version VALUES (" + std::to_string(version) + ")");
    return sql;
}

TEST_P(DatabaseTest, EveryDriverDecidesTheSameOnTheSchemaVersion) {
    const int latest = latestSchemaVersion();
    const std::string current = std::to_string(latest);
    const std::string newer = std::to_string(latest + 1);
    struct Case {
        std::string name;
        std::vector<std::string> setup;
        std::string error;  // empty: the database opens
        std::string versionAfter;
    };
    const Case cases[] = {
        {"missing", {}, "", current},
        {"an empty version table", {std::string(kCreateVersionTable)}, "", current},
        {"older", schemaOf(latest - 1), "", current},
        {"equal", schemaOf(latest), "", current},
        {"newer",
         {std::string(kCreateVersionTable), "INSERT INTO schema_version VALUES (" + newer + ")"},
         "the database has schema version " + newer + ", newer than this server's " + current +
             ": run a newer brimble-server",
         newer},
        // Only a table made by hand can hold text; PostgreSQL's INTEGER column never would.
        {"not a number",
         {"CREATE TABLE schema_version (version TEXT NOT NULL)",
          "INSERT INTO schema_version VALUES ('two')"},
         "the schema version table holds no version number",
         "two"},
    };
    const Logger log(LogLevel::error);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on a database of its own.
        std::string skip;
        scratch_ = ScratchDatabase::make(GetParam(), skip);
        ASSERT_TRUE(scratch_) << skip;
        ASSERT_NO_FATAL_FAILURE(setUp(c.setup));
        std::string why;
        auto db = openDatabase(scratch_->address(), log, why);
        EXPECT_EQ(why, c.error);
        EXPECT_EQ(static_cast<bool>(db), c.error.empty());
        if (db) {
            EXPECT_EQ(db->run(Statement::trackPage,
                              {std::int64_t{1}, std::int64_t{5}, std::int64_t{5}, std::int64_t{0}})
                          .error,
                      DbError::none);
        }
        db.reset();
        EXPECT_EQ(versionHeld(), c.versionAfter);
    }
}

TEST_P(DatabaseTest, AMigrationThatFailsLeavesNothingBehind) {
    // The first migration's second table is in the way, so its first one must go again.
    ASSERT_NO_FATAL_FAILURE(setUp({"CREATE TABLE races (x INTEGER)"}));
    const Logger log(LogLevel::error);
    std::string why;
    EXPECT_FALSE(openDatabase(scratch_->address(), log, why));
    EXPECT_THAT(why, StartsWith("cannot migrate the schema to version 1 ("));
    auto connection = connect();
    ASSERT_TRUE(connection);
    EXPECT_NE(connection->exec("SELECT COUNT(*) FROM accounts").error, DbError::none)
        << "the migration's first table outlived its failure";
    EXPECT_EQ(versionHeld(), "");
}

TEST_P(DatabaseTest, AnExceptionInALeasedSectionReturnsTheConnection) {
    const Logger log(LogLevel::error);
    std::string why;
    auto db =
        openDatabase(scratch_->address(), log, why, {.connections = 1, .leaseWait = kShortWait});
    ASSERT_TRUE(db) << why;
    for (Access access : {Access::read, Access::write}) {
        SCOPED_TRACE(access == Access::read ? "read" : "write");
        auto faultyWork = [&] {
            Pool::Lease connection = db->pool(access).lease();
            if (!connection) return;
            connection->exec("SELECT 1");
            throw std::runtime_error("a fault in the middle of the work");
        };
        EXPECT_THROW(faultyWork(), std::runtime_error);
        EXPECT_TRUE(db->pool(access).lease()) << "the pool lost its only connection";
    }
    EXPECT_EQ(db->run(Statement::ping, {}).error, DbError::none);
}

TEST_P(DatabaseTest, AnExhaustedPoolAnswers503AfterItsWait) {
    std::mutex linesMutex;
    std::string lines;
    const Logger log(LogLevel::warn, [&](std::string_view line) {
        std::lock_guard lock(linesMutex);
        lines.append(line).append("\n");
    });
    std::string why;
    auto db =
        openDatabase(scratch_->address(), log, why, {.connections = 1, .leaseWait = kShortWait});
    ASSERT_TRUE(db) << why;
    Database& database = *db;
    Store store(std::move(db));
    RateLimiter limiter(RateRules{.enabled = false});
    const auto races = RaceCheck::load(BRIMBLE_TRACKS_DIR, why);
    ASSERT_TRUE(races) << why;
    Handlers handlers(store, limiter, *races);

    struct Case {
        Access held;
        const char* request;
        std::function<Reply()> send;
    };
    const Case cases[] = {
        {Access::read, "health", [&] { return handlers.health(); }},
        {Access::write, "sign-up",
         [&] { return handlers.signUp({.body = "userid=0&game=User", .client = "10.0.0.1"}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        Pool::Lease held = database.pool(c.held).lease();
        ASSERT_TRUE(held);
        auto reply = std::async(std::launch::async, c.send);
        const bool answered = reply.wait_for(kWatchdog) == std::future_status::ready;
        held.release();  // lets a request that would wait for ever end too
        EXPECT_TRUE(answered) << "the request waited on the exhausted pool";
        const Reply refused = reply.get();
        EXPECT_EQ(refused.status, 503);
        EXPECT_EQ(refused.body, "storage unavailable, try again");
        // With its connection back the pool serves again.
        EXPECT_EQ(c.send().status, 200);
    }
    std::lock_guard lock(linesMutex);
    EXPECT_THAT(lines, HasSubstr("event=db_pool_exhausted"));
}

INSTANTIATE_TEST_SUITE_P(Drivers, DatabaseTest,
                         ::testing::Values(Backend::sqlite, Backend::postgresql),
                         [](const auto& info) { return backendName(info.param); });

}  // namespace
}  // namespace brimble::server::test
