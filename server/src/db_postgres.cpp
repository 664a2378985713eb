// The PostgreSQL driver: libpq connections, each with every statement prepared; its pool grows
// on demand up to kDbConnections. Commits are PostgreSQL's own (synchronous by default), so an
// answered write is durable. A connection that broke is restored before its next use, so a
// database restart costs the requests in flight, not the process. Several servers may share
// one database (the migration retries when a sibling raced it).
//
// The connection string is never logged or returned in an error: it may carry a password.
#include <libpq-fe.h>

#include "database.h"
#include "form.h"

namespace brimble::server {

namespace {

std::string preparedName(const StatementDef& def) {
    return "brimble_" + std::string(def.name);
}

// The SQLSTATE alone: PostgreSQL's messages may quote the values of the row.
std::string sqlState(const PGresult* result) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return std::string("SQLSTATE ") + (state ? state : "none");
}

class PgConnection : public Connection {
  public:
    PgConnection() = default;
    ~PgConnection() override {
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

    bool healthy() const override { return PQstatus(conn_) == CONNECTION_OK; }

    bool restore() override {
        PQreset(conn_);
        std::string why;
        return healthy() && prepare(why);
    }

    bool prepare(std::string& why) override {
        for (int i = 0; i < kStatementCount; ++i) {
            const StatementDef& def = statementDef(static_cast<Statement>(i));
            const std::string sql(def.sql);
            PGresult* result =
                PQprepare(conn_, preparedName(def).c_str(), sql.c_str(), def.parameters, nullptr);
            const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
            if (!ok)
                why = "cannot prepare " + std::string(def.name) + " (" + sqlState(result) + ")";
            PQclear(result);
            if (!ok) return false;
        }
        return true;
    }

    DbResult exec(std::string_view sql) override {
        const std::string text(sql);
        return collect(PQexec(conn_, text.c_str()));
    }

    DbResult run(Statement which, std::initializer_list<Param> params) override {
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
        return collect(PQexecPrepared(conn_, preparedName(def).c_str(),
                                      static_cast<int>(values.size()), values.data(), nullptr,
                                      nullptr, 0));
    }

  private:
    // Takes the result and clears it, also when copying its rows throws.
    static DbResult collect(PGresult* result) {
        const std::unique_ptr<PGresult, decltype(&PQclear)> owned(result, &PQclear);
        DbResult out;
        const auto status = PQresultStatus(result);
        if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
            const int rows = PQntuples(result);
            const int columns = PQnfields(result);
            out.rows.resize(static_cast<std::size_t>(rows));
            for (int r = 0; r < rows; ++r) {
                auto& row = out.rows[static_cast<std::size_t>(r)];
                for (int c = 0; c < columns; ++c) {
                    // NULL reads as "", as it does from SQLite.
                    row.emplace_back(PQgetvalue(result, r, c),
                                     static_cast<std::size_t>(PQgetlength(result, r, c)));
                }
            }
            const char* changed = PQcmdTuples(result);
            if (const auto count = parseWhole(changed ? changed : "")) out.changed = *count;
            return out;
        }
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        const std::string_view code = state ? state : "";
        out.error = code == "23505"   ? DbError::unique
                    : code == "23503" ? DbError::foreignKey
                                      : DbError::failed;
        out.detail = sqlState(result);
        return out;
    }

    PGconn* conn_ = nullptr;
};

class PostgresDriver : public Driver {
  public:
    explicit PostgresDriver(std::string conninfo) : conninfo_(std::move(conninfo)) {}

    std::string_view name() const override { return "postgresql"; }

    PoolShape poolShape() const override { return {.connections = kDbConnections}; }

    std::unique_ptr<Connection> connect(Access, std::string& why) override {
        auto connection = std::make_unique<PgConnection>();
        if (!connection->open(conninfo_, why)) return nullptr;
        return connection;
    }

    std::string_view beginMigration() const override { return "BEGIN"; }

  private:
    std::string conninfo_;
};

}  // namespace

std::unique_ptr<Driver> postgresDriver(const std::string& conninfo) {
    return std::make_unique<PostgresDriver>(conninfo);
}

}  // namespace brimble::server
