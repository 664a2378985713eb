#include "store.h"

#include <cstdio>
#include <unordered_set>

#include "form.h"
#include "pool.h"
#include "random.h"
#include "transaction.h"

namespace brimble::server {

namespace {

// Clashes of random numbers are rare; a handful of tries makes a failure astronomically unlikely
// unless the database itself refuses, which then shows as `unavailable`.
constexpr int kClashRetries = 8;
constexpr std::int64_t kRaceIdLow = 100'000'000'000'000'000;  // 18 digits
constexpr std::int64_t kRaceIdSpan = 900'000'000'000'000'000;
constexpr std::uint64_t kDefaultNameNumbers = 100'000'000;  // "Racer" + 8 digits

std::int64_t readNumber(const std::string& text) {
    return parseWhole(text).value_or(0);
}

// The re-keying's own SQL, without parameters: the rule table is made by the schema's version 2
// and the only value written into this text is the store's own rule name.
constexpr std::string_view kReadKeyRule = "SELECT rule FROM name_key_rule";
// Taken first in the re-keying's transaction: a sibling server starting at the same moment
// waits here, then finds the work done.
constexpr std::string_view kLockKeyRule = "UPDATE name_key_rule SET rule = rule";
constexpr std::string_view kListAccounts =
    "SELECT account_id, name, name_key FROM accounts ORDER BY created_at, account_id";
// Never in a key made from a name, which holds no control character: the key of an account
// whose name looks like an older account's is that key, this mark and its number.
constexpr char kKeyOwnerMark = '\x1f';
// Where an account's key waits while the keys change hands; unique, and no name's key.
constexpr char kParkedKeyMark = '\x1e';

bool ruleIs(const DbResult& result, const std::string& rule) {
    return result.rows.size() == 1 && result.rows[0].size() == 1 && result.rows[0][0] == rule;
}

}  // namespace

Store::Store(std::unique_ptr<Database> db) : db_(std::move(db)) {
    upgradeNameKeys();
}

StoreResult Store::upgradeNameKeys() {
    std::lock_guard lock(rekeying_);
    if (keysCurrent_) return StoreResult::ok;
    const std::string rule = names_.keyRule();
    Pool::Lease connection = db_->pool(Access::write).lease();
    if (!connection) return StoreResult::unavailable;
    const DbResult seen = connection->exec(kReadKeyRule);
    if (seen.error != DbError::none) return StoreResult::unavailable;
    if (!ruleIs(seen, rule)) {
        Transaction transaction(*connection);
        if (transaction.begin("BEGIN").error != DbError::none) return StoreResult::unavailable;
        if (rekey(*connection, rule) != StoreResult::ok ||
            transaction.commit().error != DbError::none) {
            return StoreResult::unavailable;
        }
    }
    keysCurrent_ = true;
    return StoreResult::ok;
}

StoreResult Store::rekey(Connection& connection, const std::string& rule) {
    if (connection.exec(kLockKeyRule).error != DbError::none) return StoreResult::unavailable;
    const DbResult seen = connection.exec(kReadKeyRule);
    if (seen.error != DbError::none) return StoreResult::unavailable;
    if (ruleIs(seen, rule)) return StoreResult::ok;
    const DbResult accounts = connection.exec(kListAccounts);
    if (accounts.error != DbError::none) return StoreResult::unavailable;

    struct Change {
        std::int64_t id;
        const std::string* name;
        const std::string* held;  // the key it has
        std::string key;          // the key it gets
    };
    std::vector<Change> changes;
    std::unordered_set<std::string> given;
    for (const auto& row : accounts.rows) {
        if (row.size() != 3) return StoreResult::unavailable;
        const std::int64_t id = readNumber(row[0]);
        std::string key = names_.key(row[1]);
        if (!given.insert(key).second) key += kKeyOwnerMark + std::to_string(id);
        if (key != row[2]) {
            changes.push_back({.id = id, .name = &row[1], .held = &row[2], .key = std::move(key)});
        }
    }
    // An account that holds a key another one gets is parked first, so no write meets a key
    // that is still held: a refused statement would end the whole transaction on PostgreSQL.
    std::unordered_set<std::string_view> wanted;
    for (const Change& change : changes) wanted.insert(change.key);
    for (const Change& change : changes) {
        if (!wanted.contains(*change.held)) continue;
        const std::string parked = kParkedKeyMark + std::to_string(change.id);
        if (connection.run(Statement::renameAccount, {change.id, *change.name, parked}).error !=
            DbError::none) {
            return StoreResult::unavailable;
        }
    }
    for (const Change& change : changes) {
        if (connection.run(Statement::renameAccount, {change.id, *change.name, change.key}).error !=
            DbError::none) {
            return StoreResult::unavailable;
        }
    }
    const DbResult written = connection.exec("UPDATE name_key_rule SET rule = '" + rule + "'");
    return written.error == DbError::none ? StoreResult::ok : StoreResult::unavailable;
}

StoreResult Store::keysReady() {
    return keysCurrent_ ? StoreResult::ok : upgradeNameKeys();
}

StoreResult Store::signUp(std::int64_t now, Account& account) {
    if (keysReady() != StoreResult::ok) return StoreResult::unavailable;
    for (int attempt = 0; attempt < kClashRetries; ++attempt) {
        const auto id = kAccountIdLow +
                        static_cast<std::int64_t>(randomBelow(kAccountIdHigh - kAccountIdLow + 1));
        // The default name says nothing about the account number, which must stay secret.
        char digits[16];
        std::snprintf(digits, sizeof digits, "%08llu",
                      static_cast<unsigned long long>(randomBelow(kDefaultNameNumbers)));
        const std::string name = std::string("Racer") + digits;
        const std::string key = names_.key(name);
        const DbResult result = db_->run(Statement::insertAccount, {id, name, key, now});
        if (result.error == DbError::unique) continue;
        if (result.error != DbError::none) return StoreResult::unavailable;
        account = {.id = id, .name = name};
        return StoreResult::ok;
    }
    return StoreResult::unavailable;
}

StoreResult Store::rename(std::int64_t account, std::string_view name, std::string_view key) {
    if (keysReady() != StoreResult::ok) return StoreResult::unavailable;
    const std::string kept = names_.stored(name);
    const DbResult result = db_->run(Statement::renameAccount, {account, kept, key});
    if (result.error == DbError::unique) return StoreResult::taken;
    if (result.error != DbError::none) return StoreResult::unavailable;
    return result.changed == 0 ? StoreResult::unknownAccount : StoreResult::ok;
}

StoreResult Store::accountExists(std::int64_t account) {
    const DbResult result = db_->run(Statement::accountExists, {account});
    if (result.error != DbError::none) return StoreResult::unavailable;
    return result.rows.empty() ? StoreResult::unknownAccount : StoreResult::ok;
}

StoreResult Store::putRace(const RaceUpload& race, std::int64_t& raceId) {
    // The race this upload may replace, so a cached copy of it goes when it does.
    const DbResult listed =
        db_->run(Statement::listedRace, {race.account, static_cast<std::int64_t>(race.track),
                                         static_cast<std::int64_t>(race.laps)});
    if (listed.error != DbError::none) return StoreResult::unavailable;
    const std::int64_t replaced = listed.rows.empty() ? 0 : readNumber(listed.rows[0][0]);
    for (int attempt = 0; attempt < kClashRetries; ++attempt) {
        const auto id = kRaceIdLow + static_cast<std::int64_t>(randomBelow(kRaceIdSpan));
        const DbResult result = db_->run(
            Statement::upsertRace,
            {id, race.account, static_cast<std::int64_t>(race.track),
             static_cast<std::int64_t>(race.laps), static_cast<std::int64_t>(race.timeTenths),
             static_cast<std::int64_t>(race.kart), static_cast<std::int64_t>(race.paint),
             static_cast<std::int64_t>(race.startSide), race.uploadedAt, race.recording});
        if (result.error == DbError::unique) continue;  // the race id was taken
        if (result.error == DbError::foreignKey) return StoreResult::unknownAccount;
        if (result.error != DbError::none) return StoreResult::unavailable;
        if (result.rows.empty()) return StoreResult::kept;
        if (replaced != 0) cache_.forget(replaced);
        raceId = id;
        return StoreResult::ok;
    }
    return StoreResult::unavailable;
}

StoreResult Store::trackPage(int track, int laps, std::int64_t page, std::vector<ListedRace>& out) {
    const DbResult result = db_->run(
        Statement::trackPage, {static_cast<std::int64_t>(track), static_cast<std::int64_t>(laps),
                               std::int64_t{kRacesPerPage}, (page - 1) * kRacesPerPage});
    return readPage(result, out);
}

StoreResult Store::userPage(std::string_view nameKey, std::int64_t page,
                            std::vector<ListedRace>& out) {
    out.clear();
    if (keysReady() != StoreResult::ok) return StoreResult::unavailable;
    const DbResult result = db_->run(
        Statement::userPage, {nameKey, std::int64_t{kRacesPerPage}, (page - 1) * kRacesPerPage});
    return readPage(result, out);
}

StoreResult Store::readPage(const DbResult& result, std::vector<ListedRace>& out) {
    out.clear();
    if (result.error != DbError::none) return StoreResult::unavailable;
    for (const auto& row : result.rows) {
        if (row.size() != kRaceColumns) return StoreResult::unavailable;
        auto small = [&](int column) { return static_cast<int>(readNumber(row[column])); };
        out.push_back({.raceId = readNumber(row[colRaceId]),
                       .track = small(colTrack),
                       .timeTenths = small(colTimeTenths),
                       .laps = small(colLaps),
                       .kart = small(colKart),
                       .uploadedAt = readNumber(row[colUploadedAt]),
                       .startSide = small(colStartSide),
                       .userName = row[colUserName],
                       .total = readNumber(row[colTotal]),
                       .paint = small(colPaint)});
    }
    return StoreResult::ok;
}

RaceCache::File Store::cachedRaceFile(std::int64_t raceId) {
    return cache_.find(raceId, RaceCache::Clock::now());
}

StoreResult Store::raceFile(std::int64_t raceId, RaceCache::File& recording) {
    const auto now = RaceCache::Clock::now();
    recording = cache_.find(raceId, now);
    if (recording) return StoreResult::ok;
    DbResult result = db_->run(Statement::raceFile, {raceId});
    if (result.error != DbError::none) return StoreResult::unavailable;
    if (result.rows.empty() || result.rows[0].empty()) return StoreResult::notFound;
    recording = std::make_shared<const std::string>(std::move(result.rows[0][0]));
    cache_.put(raceId, recording, now);
    return StoreResult::ok;
}

StoreResult Store::ping() {
    if (keysReady() != StoreResult::ok) return StoreResult::unavailable;
    return db_->run(Statement::ping, {}).error == DbError::none ? StoreResult::ok
                                                                : StoreResult::unavailable;
}

}  // namespace brimble::server
