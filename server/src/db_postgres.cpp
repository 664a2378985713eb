// The PostgreSQL driver: a pool of libpq connections, each with every statement prepared, grown
// on demand up to kDbConnections. Commits are PostgreSQL's own (synchronous by default), so an
// answered write is durable. A connection that broke is reset before its next use, so a database
// restart costs the requests in flight, not the process. Several servers may share one database:
// the schema migration runs in a transaction and is retried when a sibling raced it.
//
// The connection string is never logged or returned in an error: it may carry a password.
#include <libpq-fe.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "database.h"
#include "form.h"

namespace brimble::server {

namespace {

constexpr int kMigrationAttempts = 5;
constexpr auto kMigrationRetryDelay = std::chrono::milliseconds(200);

std::string preparedName(const StatementDef& def) {
    return "brimble_" + std::string(def.name);
}

class PgConnection {
  public:
    explicit PgConnection(const Logger& log) : log_(log) {}
    ~PgConnection() {
        if (conn_) PQfinish(conn_);
    }
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    bool open(const std::string& conninfo, std::string& why) {
        conn_ = PQconnectdb(conninfo.c_str());
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            why = std::string("cannot connect to PostgreSQL: ") +
                  (conn_ ? PQerrorMessage(conn_) : "out of memory");
            while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
            return false;
        }
        PQsetClientEncoding(conn_, "UTF8");
        return true;
    }

    bool healthy() const { return PQstatus(conn_) == CONNECTION_OK; }

    bool reset() {
        PQreset(conn_);
        std::string why;
        return healthy() && prepareAll(why);
    }

    bool prepareAll(std::string& why) {
        for (int i = 0; i < kStatementCount; ++i) {
            const StatementDef& def = statementDef(static_cast<Statement>(i));
            const std::string sql(def.sql);
            PGresult* result =
                PQprepare(conn_, preparedName(def).c_str(), sql.c_str(), def.parameters, nullptr);
            const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
            if (!ok) why = "cannot prepare " + std::string(def.name) + ": " + sqlState(result);
            PQclear(result);
            if (!ok) return false;
        }
        return true;
    }

    // A statement without parameters and without rows; true when it succeeded.
    bool exec(const std::string& sql, std::string* state = nullptr) {
        PGresult* result = PQexec(conn_, sql.c_str());
        const auto status = PQresultStatus(result);
        const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
        if (!ok && state) *state = sqlState(result);
        PQclear(result);
        return ok;
    }

    bool query(const std::string& sql, std::string& value) {
        PGresult* result = PQexec(conn_, sql.c_str());
        const bool ok = PQresultStatus(result) == PGRES_TUPLES_OK;
        if (ok && PQntuples(result) > 0 && !PQgetisnull(result, 0, 0)) {
            value = PQgetvalue(result, 0, 0);
        }
        PQclear(result);
        return ok;
    }

    DbResult run(Statement which, std::initializer_list<Param> params) {
        const StatementDef& def = statementDef(which);
        std::vector<std::string> texts;
        texts.reserve(params.size());
        for (const Param& param : params) {
            if (const auto* number = std::get_if<std::int64_t>(&param)) {
                texts.push_back(std::to_string(*number));
            } else {
                texts.emplace_back(std::get<std::string_view>(param));
            }
        }
        std::vector<const char*> values;
        for (const std::string& text : texts) values.push_back(text.c_str());
        PGresult* result =
            PQexecPrepared(conn_, preparedName(def).c_str(), static_cast<int>(values.size()),
                           values.data(), nullptr, nullptr, 0);
        DbResult out;
        const auto status = PQresultStatus(result);
        if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
            const int rows = PQntuples(result);
            const int columns = PQnfields(result);
            out.rows.resize(static_cast<std::size_t>(rows));
            for (int r = 0; r < rows; ++r) {
                auto& row = out.rows[static_cast<std::size_t>(r)];
                for (int c = 0; c < columns; ++c) {
                    row.emplace_back(PQgetvalue(result, r, c),
                                     static_cast<std::size_t>(PQgetlength(result, r, c)));
                }
            }
            const char* changed = PQcmdTuples(result);
            if (const auto count = parseWhole(changed ? changed : "")) out.changed = *count;
        } else {
            const std::string state = sqlState(result);
            if (state == "23505") {
                out.error = DbError::unique;
            } else if (state == "23503") {
                out.error = DbError::foreignKey;
            } else {
                out.error = DbError::failed;
                // The SQLSTATE alone: PostgreSQL's messages may quote the values of the row.
                log_.write(LogLevel::error, "db_error",
                           {{"driver", "postgresql"},
                            {"statement", std::string(def.name)},
                            {"sqlstate", state},
                            {"connection", healthy() ? "ok" : "lost"}});
            }
        }
        PQclear(result);
        return out;
    }

  private:
    static std::string sqlState(const PGresult* result) {
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        return state ? state : "none";
    }

    const Logger& log_;
    PGconn* conn_ = nullptr;
};

class PostgresDatabase : public Database {
  public:
    PostgresDatabase(std::string conninfo, const Logger& log)
        : conninfo_(std::move(conninfo)), log_(log) {}

    bool open(std::string& why) {
        auto first = std::make_unique<PgConnection>(log_);
        if (!first->open(conninfo_, why)) return false;
        if (!migrate(*first, why) || !first->prepareAll(why)) return false;
        idle_.push_back(std::move(first));
        open_ = 1;
        return true;
    }

    DbResult run(Statement statement, std::initializer_list<Param> params) override {
        std::unique_ptr<PgConnection> connection = take();
        if (!connection) return {.error = DbError::failed};
        DbResult result = connection->run(statement, params);
        giveBack(std::move(connection));
        return result;
    }

  private:
    bool migrate(PgConnection& connection, std::string& why) {
        for (int attempt = 1; attempt <= kMigrationAttempts; ++attempt) {
            if (migrateOnce(connection, why)) return true;
            if (why.starts_with("the database has schema version")) return false;
            std::this_thread::sleep_for(kMigrationRetryDelay);
        }
        return false;
    }

    bool migrateOnce(PgConnection& connection, std::string& why) {
        std::string state;
        if (!connection.exec(std::string(kCreateVersionTable), &state)) {
            why = "cannot create the schema version table (SQLSTATE " + state + ")";
            return false;
        }
        if (!connection.exec("BEGIN", &state)) {
            why = "cannot begin the schema migration (SQLSTATE " + state + ")";
            return false;
        }
        std::string text;
        if (!connection.query(std::string(kReadVersion), text)) {
            connection.exec("ROLLBACK");
            why = "cannot read the schema version";
            return false;
        }
        const auto parsed = text.empty() ? std::optional<std::int64_t>(0) : parseWhole(text, 9);
        const int version = parsed ? static_cast<int>(*parsed) : -1;
        if (version < 0 || version > latestSchemaVersion()) {
            connection.exec("ROLLBACK");
            why = "the database has schema version " + text + ", newer than this server's " +
                  std::to_string(latestSchemaVersion()) + ": run a newer brimble-server";
            return false;
        }
        bool ok = true;
        int reached = version;
        for (const Migration& migration : migrations()) {
            if (migration.version <= version) continue;
            for (std::string_view sql : migration.statements) {
                ok = ok && connection.exec(std::string(sql), &state);
            }
            reached = migration.version;
        }
        if (ok && reached != version) {
            ok = connection.exec("DELETE FROM schema_version", &state) &&
                 connection.exec("INSERT INTO schema_version (version) VALUES (" +
                                     std::to_string(reached) + ")",
                                 &state);
        }
        if (!ok || !connection.exec("COMMIT", &state)) {
            connection.exec("ROLLBACK");
            why = "cannot create the schema (SQLSTATE " + state + ")";
            return false;
        }
        if (reached != version) {
            log_.write(LogLevel::info, "schema_migrated",
                       {{"driver", "postgresql"}, {"version", std::to_string(reached)}});
        }
        return true;
    }

    std::unique_ptr<PgConnection> take() {
        std::unique_lock lock(mutex_);
        freed_.wait(lock, [&] { return !idle_.empty() || open_ < kDbConnections; });
        std::unique_ptr<PgConnection> connection;
        if (!idle_.empty()) {
            connection = std::move(idle_.back());
            idle_.pop_back();
        } else {
            ++open_;
        }
        lock.unlock();
        std::string why;
        if (!connection) {
            connection = std::make_unique<PgConnection>(log_);
            if (!connection->open(conninfo_, why) || !connection->prepareAll(why)) {
                connection.reset();
            }
        } else if (!connection->healthy() && !connection->reset()) {
            connection.reset();
            why = "connection lost and not re-established";
        }
        if (!connection) {
            log_.write(LogLevel::error, "db_unavailable",
                       {{"driver", "postgresql"}, {"detail", why}});
            lock.lock();
            --open_;
            freed_.notify_one();
        }
        return connection;
    }

    void giveBack(std::unique_ptr<PgConnection> connection) {
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(connection));
        freed_.notify_one();
    }

    std::string conninfo_;
    const Logger& log_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<PgConnection>> idle_;
    int open_ = 0;
};

}  // namespace

std::unique_ptr<Database> openPostgres(const std::string& conninfo, const Logger& log,
                                       std::string& why) {
    auto db = std::make_unique<PostgresDatabase>(conninfo, log);
    if (!db->open(why)) return nullptr;
    return db;
}

}  // namespace brimble::server
