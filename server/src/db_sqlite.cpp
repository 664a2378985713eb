// The SQLite driver: one file in WAL mode with synchronous=FULL, so a commit that was answered
// survives a crash or a power cut. Its pool has one writer connection and read-only readers,
// which WAL lets run beside the writer, all opened at start. The busy timeout still covers
// other processes that open the same file, such as a backup.
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <filesystem>

#include "database.h"

namespace brimble::server {

namespace {

constexpr int kBusyTimeoutMs = 5000;

std::string sqliteSql(std::string_view sql) {
    std::string out(sql);
    for (char& c : out) {
        if (c == '$') c = '?';
    }
    return out;
}

class SqliteConnection : public Connection {
  public:
    SqliteConnection() = default;
    ~SqliteConnection() override {
        for (sqlite3_stmt* statement : statements_) sqlite3_finalize(statement);
        if (db_) sqlite3_close(db_);
    }
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    bool open(const std::string& path, bool writer, std::string& why) {
        const int flags =
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (writer ? SQLITE_OPEN_CREATE : 0);
        if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            why = std::string("cannot open the SQLite file: ") + sqlite3_errmsg(db_);
            return false;
        }
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        if (writer) {
            const DbResult mode = exec("PRAGMA journal_mode=WAL");
            if (mode.error != DbError::none || mode.rows.empty() || mode.rows[0].empty()) {
                why = "cannot switch the SQLite file to WAL mode";
                return false;
            }
            if (mode.rows[0][0] != "wal") {
                why = "the SQLite file refuses WAL mode (journal mode " + mode.rows[0][0] + ")";
                return false;
            }
        }
        // Reads go through a shared memory map of the file rather than a private page cache
        // per connection, so sixteen readers cost one copy of the hot races, not sixteen.
        const char* settings =
            writer ? "PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON; PRAGMA mmap_size=268435456;"
                   : "PRAGMA query_only=ON; PRAGMA mmap_size=268435456;";
        if (sqlite3_exec(db_, settings, nullptr, nullptr, nullptr) != SQLITE_OK) {
            why = "cannot configure the SQLite connection";
            return false;
        }
        return true;
    }

    bool prepare(std::string& why) override {
        for (int i = 0; i < kStatementCount; ++i) {
            const StatementDef& def = statementDef(static_cast<Statement>(i));
            const std::string sql = sqliteSql(def.sql);
            if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()),
                                   SQLITE_PREPARE_PERSISTENT, &statements_[i],
                                   nullptr) != SQLITE_OK) {
                why = std::string("cannot prepare ") + std::string(def.name) + ": " +
                      sqlite3_errmsg(db_);
                return false;
            }
        }
        return true;
    }

    // The SQL is the server's own, without parameters, so SQLite's message can only name the
    // schema's objects and is kept as the detail.
    DbResult exec(std::string_view sql) override {
        sqlite3_stmt* statement = nullptr;
        DbResult result;
        if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement,
                               nullptr) != SQLITE_OK) {
            result.error = DbError::failed;
            result.detail = sqlite3_errmsg(db_);
            return result;
        }
        if (!statement) return result;  // only blanks or a comment
        step(statement, result, true);
        sqlite3_finalize(statement);
        return result;
    }

    DbResult run(Statement which, std::initializer_list<Param> params) override {
        sqlite3_stmt* statement = statements_[static_cast<int>(which)];
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        int index = 1;
        for (const Param& param : params) {
            if (const auto* number = std::get_if<std::int64_t>(&param)) {
                sqlite3_bind_int64(statement, index, *number);
            } else {
                const auto text = std::get<std::string_view>(param);
                sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                                  SQLITE_STATIC);
            }
            ++index;
        }
        DbResult result;
        step(statement, result, false);
        // Unbind so no parameter outlives the caller's buffers, and end the implicit read.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return result;
    }

  private:
    void step(sqlite3_stmt* statement, DbResult& result, bool ownSql) {
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            auto& row = result.rows.emplace_back();
            const int columns = sqlite3_column_count(statement);
            for (int c = 0; c < columns; ++c) {
                const auto* text = sqlite3_column_text(statement, c);
                const int bytes = sqlite3_column_bytes(statement, c);
                row.emplace_back(text ? reinterpret_cast<const char*>(text) : "",
                                 static_cast<std::size_t>(bytes));
            }
        }
        if (rc == SQLITE_DONE) {
            result.changed = sqlite3_changes64(db_);
            return;
        }
        result.rows.clear();
        const int code = sqlite3_extended_errcode(db_);
        if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY) {
            result.error = DbError::unique;
        } else if (code == SQLITE_CONSTRAINT_FOREIGNKEY) {
            result.error = DbError::foreignKey;
        } else {
            result.error = DbError::failed;
        }
        // A prepared statement's message may name the constraint a value broke: its code only.
        result.detail = ownSql ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    }

    sqlite3* db_ = nullptr;
    std::array<sqlite3_stmt*, kStatementCount> statements_{};
};

class SqliteDriver : public Driver {
  public:
    explicit SqliteDriver(std::string path) : path_(std::move(path)) {}

    std::string_view name() const override { return "sqlite"; }

    // Readers are cheap (the file is memory-mapped and shared), so there are enough that a
    // busy server rarely waits for one.
    PoolShape poolShape() const override {
        return {.oneWriter = true, .openAtStart = true, .connections = kSqliteReaders};
    }

    std::unique_ptr<Connection> connect(Access access, std::string& why) override {
        auto connection = std::make_unique<SqliteConnection>();
        if (!connection->open(path_, access == Access::write, why)) return nullptr;
        return connection;
    }

    std::string_view beginMigration() const override { return "BEGIN IMMEDIATE"; }

  private:
    std::string path_;
};

}  // namespace

std::unique_ptr<Driver> sqliteDriver(const std::string& path, std::string& why) {
    // The file holds account numbers, which prove who a player is: only its owner may read it.
    // SQLite gives its -wal and -shm files the same permissions.
    // Memory statistics take a process-wide mutex on every allocation, which serialises the
    // readers; nothing here reads them. Only possible before SQLite's first use, so a second
    // database in the same process keeps whatever the first set.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    std::error_code error;
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, error);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = "cannot create the SQLite file " + path;
        return nullptr;
    }
    ::close(fd);
    return std::make_unique<SqliteDriver>(path);
}

}  // namespace brimble::server
