// The SQLite driver: one file in WAL mode with synchronous=FULL, so a commit that was answered
// survives a crash or a power cut. Writes go through one connection under a mutex (SQLite takes
// one writer at a time anyway, and queuing here avoids the busy handler's sleeps); reads use a
// pool of read-only connections that WAL lets run beside the writer. The busy timeout
// still covers other processes that open the same file, such as a backup.
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "database.h"
#include "form.h"

namespace brimble::server {

namespace {

constexpr int kBusyTimeoutMs = 5000;
// Readers are cheap (the file is memory-mapped and shared), so there are enough that a busy
// server rarely waits for one.
constexpr int kReaders = 64;

std::string sqliteSql(std::string_view sql) {
    std::string out(sql);
    for (char& c : out) {
        if (c == '$') c = '?';
    }
    return out;
}

class SqliteConnection {
  public:
    SqliteConnection(const Logger& log) : log_(log) {}
    ~SqliteConnection() {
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
        std::string mode;
        if (writer && !query("PRAGMA journal_mode=WAL", mode)) {
            why = "cannot switch the SQLite file to WAL mode";
            return false;
        }
        if (writer && mode != "wal") {
            why = "the SQLite file refuses WAL mode (journal mode " + mode + ")";
            return false;
        }
        // Reads go through a shared memory map of the file rather than a private page cache
        // per connection, so sixteen readers cost one copy of the hot races, not sixteen.
        const char* settings =
            writer ? "PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON; PRAGMA mmap_size=268435456;"
                   : "PRAGMA query_only=ON; PRAGMA mmap_size=268435456;";
        if (!exec(settings)) {
            why = "cannot configure the SQLite connection";
            return false;
        }
        return true;
    }

    bool prepareAll(std::string& why) {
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

    bool exec(const std::string& sql) {
        return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    // First column of the first row of a statement without parameters ("" when NULL).
    bool query(const std::string& sql, std::string& value) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            return false;
        }
        int rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(statement, 0);
            value = text ? reinterpret_cast<const char*>(text) : "";
            rc = sqlite3_step(statement);
        }
        sqlite3_finalize(statement);
        return rc == SQLITE_DONE;
    }

    DbResult run(Statement which, std::initializer_list<Param> params) {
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
        } else {
            result.rows.clear();
            const int code = sqlite3_extended_errcode(db_);
            if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY) {
                result.error = DbError::unique;
            } else if (code == SQLITE_CONSTRAINT_FOREIGNKEY) {
                result.error = DbError::foreignKey;
            } else {
                result.error = DbError::failed;
                log_.write(LogLevel::error, "db_error",
                           {{"driver", "sqlite"},
                            {"statement", std::string(statementDef(which).name)},
                            {"code", sqlite3_errstr(code)}});
            }
        }
        // Unbind so no parameter outlives the caller's buffers, and end the implicit read.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return result;
    }

  private:
    const Logger& log_;
    sqlite3* db_ = nullptr;
    std::array<sqlite3_stmt*, kStatementCount> statements_{};
};

class SqliteDatabase : public Database {
  public:
    SqliteDatabase(std::string path, const Logger& log) : path_(std::move(path)), log_(log) {}

    // All readers are opened up front, so the first busy second pays for none of them.
    bool open(std::string& why) {
        writer_ = std::make_unique<SqliteConnection>(log_);
        if (!writer_->open(path_, true, why) || !migrate(why) || !writer_->prepareAll(why)) {
            return false;
        }
        for (int i = 0; i < kReaders; ++i) {
            auto reader = std::make_unique<SqliteConnection>(log_);
            if (!reader->open(path_, false, why) || !reader->prepareAll(why)) return false;
            idle_.push_back(std::move(reader));
        }
        return true;
    }

    DbResult run(Statement statement, std::initializer_list<Param> params) override {
        if (statementDef(statement).writes) {
            std::lock_guard lock(writeMutex_);
            return writer_->run(statement, params);
        }
        std::unique_ptr<SqliteConnection> reader = takeReader();
        DbResult result = reader->run(statement, params);
        giveBack(std::move(reader));
        return result;
    }

  private:
    bool migrate(std::string& why) {
        std::string text;
        if (!writer_->exec(std::string(kCreateVersionTable)) ||
            !writer_->query(std::string(kReadVersion), text)) {
            why = "cannot read the schema version";
            return false;
        }
        const auto parsed = text.empty() ? std::optional<std::int64_t>(0) : parseWhole(text, 9);
        if (!parsed) {
            why = "the schema version table holds no version number";
            return false;
        }
        const auto version = static_cast<int>(*parsed);
        if (version > latestSchemaVersion()) {
            why = "the database has schema version " + text + ", newer than this server's " +
                  std::to_string(latestSchemaVersion()) + ": run a newer brimble-server";
            return false;
        }
        for (const Migration& migration : migrations()) {
            if (migration.version <= version) continue;
            bool ok = writer_->exec("BEGIN IMMEDIATE");
            for (std::string_view sql : migration.statements) {
                ok = ok && writer_->exec(std::string(sql));
            }
            ok = ok && writer_->exec("DELETE FROM schema_version") &&
                 writer_->exec("INSERT INTO schema_version (version) VALUES (" +
                               std::to_string(migration.version) + ")") &&
                 writer_->exec("COMMIT");
            if (!ok) {
                writer_->exec("ROLLBACK");
                why =
                    "cannot create the schema (version " + std::to_string(migration.version) + ")";
                return false;
            }
            log_.write(LogLevel::info, "schema_migrated",
                       {{"driver", "sqlite"}, {"version", std::to_string(migration.version)}});
        }
        return true;
    }

    std::unique_ptr<SqliteConnection> takeReader() {
        std::unique_lock lock(poolMutex_);
        freed_.wait(lock, [&] { return !idle_.empty(); });
        auto reader = std::move(idle_.back());
        idle_.pop_back();
        return reader;
    }

    void giveBack(std::unique_ptr<SqliteConnection> reader) {
        std::lock_guard lock(poolMutex_);
        idle_.push_back(std::move(reader));
        freed_.notify_one();
    }

    std::string path_;
    const Logger& log_;
    std::mutex writeMutex_;
    std::unique_ptr<SqliteConnection> writer_;
    std::mutex poolMutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<SqliteConnection>> idle_;
};

}  // namespace

std::unique_ptr<Database> openSqlite(const std::string& path, const Logger& log, std::string& why) {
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
    auto db = std::make_unique<SqliteDatabase>(path, log);
    if (!db->open(why)) return nullptr;
    return db;
}

}  // namespace brimble::server
