/*
 * Brings a database up to the newest schema this server knows. One attempt reads the stored
 * version, runs the statements of the migrations above it, replaces the version row and commits;
 * its outcome tells the outer loop whether to stop or try again. The reason for a failure or
 * refusal travels back through the why string.
 */
#include "migrate.h"

#include <thread>

#include "form.h"
#include "transaction.h"

namespace brimble::server {

namespace {

constexpr int kMigrationAttempts = 5;
constexpr auto kMigrationRetryDelay = std::chrono::milliseconds(200);

// Only failed is worth another attempt: refused means the stored version itself is unacceptable,
// which trying again would not change.
enum class Outcome { done, refused, failed };

std::string failure(std::string_view what, const DbResult& result) {
    return std::string(what) + " (" + result.detail + ")";
}

Outcome migrateOnce(Connection& connection, const Driver& driver, const Logger& log,
                    std::string& why) {
    // Runs on each attempt and before the transaction begins, so the statement has to succeed when
    // the table already exists.
    DbResult result = connection.exec(kCreateVersionTable);
    if (result.error != DbError::none) {
        why = failure("cannot create the schema version table", result);
        return Outcome::failed;
    }
    Transaction transaction(connection);
    result = transaction.begin(driver.beginMigration());
    if (result.error != DbError::none) {
        why = failure("cannot begin the schema migration", result);
        return Outcome::failed;
    }
    result = connection.exec(kReadVersion);
    if (result.error != DbError::none) {
        why = failure("cannot read the schema version", result);
        return Outcome::failed;
    }
    // MAX over no rows is NULL, which both drivers hand back as "": a new database.
    const std::string text =
        result.rows.empty() || result.rows[0].empty() ? std::string() : result.rows[0][0];
    // A new database counts as version 0, so each migration numbered above 0 runs on it.
    const auto parsed = text.empty() ? std::optional<std::int64_t>(0) : parseWhole(text);
    if (!parsed) {
        why = "the schema version table holds no version number";
        return Outcome::refused;
    }
    const std::int64_t version = *parsed;
    const int latest = latestSchemaVersion();
    if (version > latest) {
        why = "the database has schema version " + text + ", newer than this server's " +
              std::to_string(latest) + ": run a newer brimble-server";
        return Outcome::refused;
    }
    std::int64_t reached = version;
    for (const Migration& migration : migrations()) {
        // Compares with the version read at the start, while reached follows the last migration
        // applied, so the list must be in ascending order. From version 3 with migrations 1 to 5,
        // only 4 and 5 run and reached ends at 5.
        if (migration.version <= version) continue;
        for (std::string_view sql : migration.statements) {
            result = connection.exec(sql);
            if (result.error != DbError::none) {
                why = failure(
                    "cannot migrate the schema to version " + std::to_string(migration.version),
                    result);
                return Outcome::failed;
            }
        }
        reached = migration.version;
    }
    // Nothing was applied, so there is no version to write, nothing to commit and no log line.
    if (reached == version) return Outcome::done;
    // Emptying the table first leaves a single row with the new version, in the same transaction
    // as the schema changes it describes.
    for (const std::string& sql :
         {std::string("DELETE FROM schema_version"),
          "INSERT INTO schema_version (version) VALUES (" + std::to_string(reached) + ")"}) {
        result = connection.exec(sql);
        if (result.error != DbError::none) {
            why = failure("cannot write the schema version", result);
            return Outcome::failed;
        }
    }
    result = transaction.commit();
    if (result.error != DbError::none) {
        why = failure("cannot commit the schema migration", result);
        return Outcome::failed;
    }
    // Logged after the commit, so the line appears only for a migration that took hold.
    log.write(LogLevel::info, "schema_migrated",
              {{"driver", std::string(driver.name())},
               {"from", std::to_string(version)},
               {"version", std::to_string(reached)}});
    return Outcome::done;
}

}  // namespace

bool migrateSchema(Connection& connection, const Driver& driver, const Logger& log,
                   std::string& why) {
    for (int attempt = 1; attempt <= kMigrationAttempts; ++attempt) {
        switch (migrateOnce(connection, driver, log, why)) {
            case Outcome::done:
                return true;
            case Outcome::refused:
                return false;
            case Outcome::failed:
                // No wait after the last attempt: five attempts sleep at most four times, 800 ms
                // in all, and why keeps the message of the last one.
                if (attempt < kMigrationAttempts) std::this_thread::sleep_for(kMigrationRetryDelay);
                break;
        }
    }
    return false;
}

}  // namespace brimble::server
