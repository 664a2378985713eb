#include "schema.h"

#include <array>
#include <cassert>

namespace brimble::server {

namespace {

constexpr std::array<StatementDef, kStatementCount> kStatements = {{
    {.name = "insert_account",
     .sql = "INSERT INTO accounts (account_id, name, name_key, created_at) "
            "VALUES ($1, $2, $3, $4)",
     .parameters = 4,
     .writes = true},
    {.name = "rename_account",
     .sql = "UPDATE accounts SET name = $2, name_key = $3 WHERE account_id = $1",
     .parameters = 3,
     .writes = true},
    {.name = "account_exists",
     .sql = "SELECT 1 FROM accounts WHERE account_id = $1",
     .parameters = 1,
     .writes = false},
    // A player keeps one race per track and lap count: a faster upload replaces it (with a new
    // id, so a list read before the change never downloads a race other than the one it showed),
    // an equal or slower one changes nothing and returns no row.
    {.name = "upsert_race",
     .sql = "INSERT INTO races (race_id, account_id, track, laps, time_tenths, kart, paint, "
            "start_side, uploaded_at, recording) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) "
            "ON CONFLICT (account_id, track, laps) DO UPDATE SET race_id = excluded.race_id, "
            "time_tenths = excluded.time_tenths, kart = excluded.kart, paint = excluded.paint, "
            "start_side = excluded.start_side, uploaded_at = excluded.uploaded_at, "
            "recording = excluded.recording WHERE races.time_tenths > excluded.time_tenths "
            "RETURNING race_id",
     .parameters = 10,
     .writes = true},
    // Fastest first; equal times by who got there first; the id makes the order total, so
    // pages never repeat or skip a race. The order is the board index's, so a page reads only
    // its own rows; the total is an uncorrelated subquery (evaluated once, from the index alone)
    // in the same statement, so it comes from the same snapshot as the page.
    {.name = "track_page",
     .sql = "SELECT r.race_id, r.track, r.time_tenths, r.laps, r.kart, r.uploaded_at, "
            "r.start_side, a.name, (SELECT COUNT(*) FROM races c WHERE c.track = $1 AND "
            "c.laps = $2), r.paint FROM races r JOIN accounts a ON a.account_id = r.account_id "
            "WHERE r.track = $1 AND r.laps = $2 ORDER BY r.time_tenths, r.uploaded_at, "
            "r.race_id LIMIT $3 OFFSET $4",
     .parameters = 4,
     .writes = false},
    {.name = "user_page",
     .sql = "SELECT r.race_id, r.track, r.time_tenths, r.laps, r.kart, r.uploaded_at, "
            "r.start_side, a.name, (SELECT COUNT(*) FROM races c JOIN accounts ca ON "
            "ca.account_id = c.account_id WHERE ca.name_key = $1), r.paint FROM races r JOIN "
            "accounts a ON a.account_id = r.account_id WHERE a.name_key = $1 ORDER BY r.track, "
            "r.laps LIMIT $2 OFFSET $3",
     .parameters = 3,
     .writes = false},
    {.name = "race_file",
     .sql = "SELECT recording FROM races WHERE race_id = $1",
     .parameters = 1,
     .writes = false},
    {.name = "listed_race",
     .sql = "SELECT race_id FROM races WHERE account_id = $1 AND track = $2 AND laps = $3",
     .parameters = 3,
     .writes = false},
    {.name = "ping", .sql = "SELECT 1", .parameters = 0, .writes = false},
}};

constexpr std::string_view kVersion1[] = {
    "CREATE TABLE accounts ("
    "account_id BIGINT PRIMARY KEY, "
    "name TEXT NOT NULL, "
    "name_key TEXT NOT NULL UNIQUE, "
    "created_at BIGINT NOT NULL)",
    "CREATE TABLE races ("
    "race_id BIGINT PRIMARY KEY, "
    "account_id BIGINT NOT NULL REFERENCES accounts (account_id), "
    "track INTEGER NOT NULL, "
    "laps INTEGER NOT NULL, "
    "time_tenths INTEGER NOT NULL, "
    "kart INTEGER NOT NULL, "
    "paint INTEGER NOT NULL, "
    "start_side INTEGER NOT NULL, "
    "uploaded_at BIGINT NOT NULL, "
    "recording TEXT NOT NULL, "
    "UNIQUE (account_id, track, laps))",
    "CREATE INDEX races_board ON races (track, laps, time_tenths, uploaded_at, race_id)",
};

// Name keys became look-alike keys (names.h), which the store computes: the table names the
// rule that made the keys in force, and the store re-keys every account when it is not its own.
// Version 1's keys are lower-cased names.
constexpr std::string_view kVersion2[] = {
    "CREATE TABLE name_key_rule (rule TEXT NOT NULL)",
    "INSERT INTO name_key_rule (rule) VALUES ('lower-case')",
};

constexpr Migration kMigrations[] = {
    {.version = 1, .statements = kVersion1},
    {.version = 2, .statements = kVersion2},
};

}  // namespace

const StatementDef& statementDef(Statement statement) {
    const auto index = static_cast<std::size_t>(statement);
    assert(index < kStatements.size() && "statement missing from kStatements: add its row");
    return kStatements[index];
}

std::span<const Migration> migrations() {
    return kMigrations;
}

int latestSchemaVersion() {
    return kMigrations[std::size(kMigrations) - 1].version;
}

}  // namespace brimble::server
