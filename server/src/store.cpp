#include "store.h"

#include <cstdio>

#include "form.h"
#include "random.h"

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

}  // namespace

StoreResult Store::signUp(std::int64_t now, Account& account) {
    for (int attempt = 0; attempt < kClashRetries; ++attempt) {
        const auto id = kAccountIdLow +
                        static_cast<std::int64_t>(randomBelow(kAccountIdHigh - kAccountIdLow + 1));
        // The default name says nothing about the account number, which must stay secret.
        char digits[16];
        std::snprintf(digits, sizeof digits, "%08llu",
                      static_cast<unsigned long long>(randomBelow(kDefaultNameNumbers)));
        const std::string name = std::string("Racer") + digits;
        const std::string key = std::string("racer") + digits;
        const DbResult result = db_->run(Statement::insertAccount, {id, name, key, now});
        if (result.error == DbError::unique) continue;
        if (result.error != DbError::none) return StoreResult::unavailable;
        account = {.id = id, .name = name};
        return StoreResult::ok;
    }
    return StoreResult::unavailable;
}

StoreResult Store::rename(std::int64_t account, std::string_view name, std::string_view key) {
    const DbResult result = db_->run(Statement::renameAccount, {account, name, key});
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
    return db_->run(Statement::ping, {}).error == DbError::none ? StoreResult::ok
                                                                : StoreResult::unavailable;
}

}  // namespace brimble::server
