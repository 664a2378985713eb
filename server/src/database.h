// The narrow waist between the store and a database: run one of the prepared statements of
// schema.h with typed parameters and get its rows back as text. Each driver owns its connections
// and is safe to call from many threads at once. A driver never puts parameter values or rows
// into an error, so an error may be logged as it is.
#pragma once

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
};

class Database {
  public:
    virtual ~Database() = default;
    virtual DbResult run(Statement statement, std::initializer_list<Param> params) = 0;
};

// "sqlite:PATH" or "postgresql://..." (also "postgres://..."). Creates or migrates the schema.
// Empty with `why` set (free of secrets) when the database cannot be opened.
std::unique_ptr<Database> openDatabase(std::string_view address, const Logger& log,
                                       std::string& why);

std::unique_ptr<Database> openSqlite(const std::string& path, const Logger& log, std::string& why);
std::unique_ptr<Database> openPostgres(const std::string& conninfo, const Logger& log,
                                       std::string& why);

// How many connections the PostgreSQL driver keeps at most, per server process.
inline constexpr int kDbConnections = 16;

}  // namespace brimble::server
