// The one schema and the one set of statements that both databases run. SQL is written once,
// with "$1".."$n" parameters (the SQLite driver renumbers them to "?1".."?n"), and sticks to
// what SQLite 3.35+, PostgreSQL 9.5+ and the PostgreSQL-compatible distributed engines share:
// no sequences (ids are random, so inserts spread over the key space), INSERT .. ON CONFLICT
// .. DO UPDATE .. WHERE, RETURNING and scalar subqueries.
//
// The schema is versioned: schema_version holds the version in force and every start applies the
// migrations above it, all in one transaction; a database newer than this program is refused.
#pragma once

#include <span>
#include <string_view>

namespace brimble::server {

enum class Statement {
    insertAccount,  // $1 id, $2 name, $3 name key, $4 created (unix s)
    renameAccount,  // $1 id, $2 name, $3 name key
    accountExists,  // $1 id
    upsertRace,     // $1 race id ... $10 recording; returns race_id when it became the best
    trackPage,      // $1 track, $2 laps, $3 limit, $4 offset
    userPage,       // $1 name key, $2 limit, $3 offset
    raceFile,       // $1 race id
    listedRace,     // $1 account, $2 track, $3 laps: the id of the player's listed race
    ping,
};

inline constexpr int kStatementCount = 9;

struct StatementDef {
    std::string_view name;
    std::string_view sql;
    int parameters;
    bool writes;
};

const StatementDef& statementDef(Statement statement);

// The columns of every race-list row, in the order of the game's list records.
enum RaceColumn {
    colRaceId,
    colTrack,
    colTimeTenths,
    colLaps,
    colKart,
    colUploadedAt,
    colStartSide,
    colUserName,
    colTotal,
    colPaint,
    kRaceColumns
};

struct Migration {
    int version;
    std::span<const std::string_view> statements;
};

// Run before anything else; creates the version table when it is missing.
inline constexpr std::string_view kCreateVersionTable =
    "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)";
inline constexpr std::string_view kReadVersion = "SELECT MAX(version) FROM schema_version";

std::span<const Migration> migrations();
int latestSchemaVersion();

}  // namespace brimble::server
