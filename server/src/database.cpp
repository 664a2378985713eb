/*
 * Turns a database address into a driver, and the driver into a Database whose pools serve the
 * prepared statements. Opening connects once, migrates the schema and prepares the statements on
 * that connection, then hands it to the write pool. From then on, run picks a pool by whether the
 * statement writes and leases a connection for that one call.
 */
#include "database.h"

#include "migrate.h"
#include "pool.h"

namespace brimble::server {

std::unique_ptr<Driver> openDriver(std::string_view address, std::string& why) {
    constexpr std::string_view sqlite = "sqlite:";
    if (address.starts_with(sqlite)) {
        const std::string path(address.substr(sqlite.size()));
        if (path.empty()) {
            why = "sqlite: needs a file path, e.g. sqlite:/var/lib/brimble/server.sqlite";
            return nullptr;
        }
        return sqliteDriver(path, why);
    }
    if (address.starts_with("postgresql://") || address.starts_with("postgres://")) {
        return postgresDriver(std::string(address));
    }
    why = "--db takes sqlite:PATH or postgresql://...";
    return nullptr;
}

Database::Database(std::unique_ptr<Driver> driver, const Logger& log)
    : driver_(std::move(driver)), log_(log) {}

// Defaulted here, where pool.h makes Pool a complete type. Members go in reverse order of
// declaration, so both pools are gone before the driver they were given.
Database::~Database() = default;

std::unique_ptr<Database> Database::open(std::unique_ptr<Driver> driver,
                                         const DatabaseOptions& options, const Logger& log,
                                         std::string& why) {
    const PoolShape shape = driver->poolShape();
    const int connections = options.connections > 0 ? options.connections : shape.connections;
    // Write access, because this connection carries the migration before it joins the write pool.
    auto first = driver->connect(Access::write, why);
    if (!first || !migrateSchema(*first, *driver, log, why) || !first->prepare(why)) {
        return nullptr;
    }
    std::unique_ptr<Database> db(new Database(std::move(driver), log));
    Driver& own = *db->driver_;
    // With one writer, the configured number counts readers only: 8 means one writer and 8
    // readers, where a driver without that rule gets a single pool of 8 for both.
    db->writers_ = std::make_unique<Pool>(own, Access::write, shape.oneWriter ? 1 : connections,
                                          options.leaseWait, log);
    db->writers_->adopt(std::move(first));
    if (shape.oneWriter) {
        db->readers_ =
            std::make_unique<Pool>(own, Access::read, connections, options.leaseWait, log);
    }
    if (shape.openAtStart) {
        if (!db->writers_->fill(why)) return nullptr;
        if (db->readers_ && !db->readers_->fill(why)) return nullptr;
    }
    return db;
}

Pool& Database::pool(Access access) {
    return access == Access::write || !readers_ ? *writers_ : *readers_;
}

DbResult Database::run(Statement statement, std::initializer_list<Param> params) {
    const StatementDef& def = statementDef(statement);
    Pool::Lease connection = pool(def.writes ? Access::write : Access::read).lease();
    if (!connection) return {.error = DbError::failed, .detail = "no connection"};
    DbResult result = connection->run(statement, params);
    // Constraint refusals (unique, foreignKey) go back to the caller unlogged. The lease is still
    // held here, so healthy() asks the very connection that ran the statement.
    if (result.error == DbError::failed) {
        log_.write(LogLevel::error, "db_error",
                   {{"driver", std::string(driver_->name())},
                    {"statement", std::string(def.name)},
                    {"detail", result.detail},
                    {"connection", connection->healthy() ? "ok" : "lost"}});
    }
    return result;
}

std::unique_ptr<Database> openDatabase(std::string_view address, const Logger& log,
                                       std::string& why, const DatabaseOptions& options) {
    auto driver = openDriver(address, why);
    if (!driver) return nullptr;
    return Database::open(std::move(driver), options, log, why);
}

}  // namespace brimble::server
