// The narrow waist between the store and a database. A driver (db_sqlite, db_postgres) only
// opens connections, and a connection only runs SQL: the schema's text and the prepared
// statements of schema.h with typed parameters, rows coming back as text. What the two
// databases share is written once above the drivers: the schema migration (migrate.h) and the
// pool of connections (pool.h) that Database runs the statements through.
//
// Nothing here puts parameter values or rows into an error or a detail, so both may be logged
// as they are.
#pragma once

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "log.h"
#include "schema.h"

namespace brimble::server {

using Param = std::variant<std::int64_t, std::string_view>;

enum class DbError {
    none,
    unique,      // a UNIQUE or PRIMARY KEY constraint refused the write
    foreignKey,  // a REFERENCES constraint refused the write
    failed,      // anything else: the database is busy, gone or broken
};

struct DbResult {
    DbError error = DbError::none;
    std::vector<std::vector<std::string>> rows;
    std::int64_t changed = 0;  // rows written by an INSERT or UPDATE
    std::string detail;        // on an error: the database's code for it (an SQLSTATE, ...)
};

// One connection, used by one thread at a time (the pool sees to that).
class Connection {
  public:
    virtual ~Connection() = default;
    // One SQL statement without parameters: the schema, transaction control, the version read.
    virtual DbResult exec(std::string_view sql) = 0;
    // Prepares every statement of schema.h; only once the schema is in place.
    virtual bool prepare(std::string& why) = 0;
    // One of the prepared statements.
    virtual DbResult run(Statement statement, std::initializer_list<Param> params) = 0;
    // False once the link to a database server broke; restore() reconnects and prepares again.
    virtual bool healthy() const { return true; }
    virtual bool restore() { return false; }
};

enum class Access { read, write };

// How a driver's connections are best pooled.
struct PoolShape {
    // Reads get read-only connections of their own and all writes go through one connection
    // (SQLite takes one writer at a time anyway; queuing in the pool avoids its busy sleeps).
    bool oneWriter = false;
    // Every connection is opened with the database, so the first busy second pays for none.
    bool openAtStart = false;
    int connections = 0;  // the readers beside the one writer, or all connections
};

class Driver {
  public:
    virtual ~Driver() = default;
    virtual std::string_view name() const = 0;  // for the logs
    virtual PoolShape poolShape() const = 0;
    // A new connection, its statements not yet prepared; empty with `why` set (free of secrets).
    virtual std::unique_ptr<Connection> connect(Access access, std::string& why) = 0;
    // Opens the migration's transaction: where the database allows it, taking the write lock
    // at once, so the version read and the migration it decides on cannot interleave with a
    // sibling server's.
    virtual std::string_view beginMigration() const = 0;
};

// "sqlite:PATH" or "postgresql://..." (also "postgres://..."); connects to nothing yet. Empty
// with `why` set when the address is not one of those or the SQLite file cannot be created.
std::unique_ptr<Driver> openDriver(std::string_view address, std::string& why);
std::unique_ptr<Driver> sqliteDriver(const std::string& path, std::string& why);
// The connection string is never logged or put into an error: it may carry a password.
std::unique_ptr<Driver> postgresDriver(const std::string& conninfo);

// The drivers' own pool sizes.
inline constexpr int kSqliteReaders = 64;
inline constexpr int kDbConnections = 16;  // PostgreSQL, per server process
// A request that finds every connection leased waits this long for one, then is answered
// "storage unavailable" (503) rather than piling up behind a database that cannot keep up.
inline constexpr std::chrono::milliseconds kLeaseWait{2000};

struct DatabaseOptions {
    int connections = 0;  // 0: the driver's own (kSqliteReaders, kDbConnections)
    std::chrono::milliseconds leaseWait = kLeaseWait;
};

class Pool;

// The database as the store sees it: statements run on a pooled connection. Safe to call from
// many threads at once.
class Database {
  public:
    // Connects, creates or migrates the schema and fills the pool. Empty with `why` set.
    static std::unique_ptr<Database> open(std::unique_ptr<Driver> driver,
                                          const DatabaseOptions& options, const Logger& log,
                                          std::string& why);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // `failed` when no connection came free within the lease wait.
    DbResult run(Statement statement, std::initializer_list<Param> params);
    // The pool that serves statements of this access.
    Pool& pool(Access access);

  private:
    Database(std::unique_ptr<Driver> driver, const Logger& log);

    std::unique_ptr<Driver> driver_;
    const Logger& log_;
    std::unique_ptr<Pool> writers_;
    std::unique_ptr<Pool> readers_;  // only for a driver with one writer
};

// openDriver, then Database::open.
std::unique_ptr<Database> openDatabase(std::string_view address, const Logger& log,
                                       std::string& why, const DatabaseOptions& options = {});

}  // namespace brimble::server
