// What the game server keeps: accounts (a random number below 10^14 and a user name no other
// account's name looks like, see names.h) and races (each player's best race per track and lap
// count, with its race file). The store hands out the random account numbers, default names and
// race ids itself and retries on the rare clash. Every write is one prepared statement in its own
// transaction (the re-keying of upgradeNameKeys is one transaction of many), so a call that
// returned `ok` is committed. Downloads are served from a RaceCache when they can be. Safe to use
// from many threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "database.h"
#include "names.h"
#include "race_cache.h"

namespace brimble::server {

enum class StoreResult {
    ok,
    taken,           // the name belongs to another account
    unknownAccount,  // no account has this number
    kept,            // an equal or faster race of this player stays listed
    notFound,        // no race has this id
    unavailable,     // the database failed; nothing was changed
};

struct Account {
    std::int64_t id = 0;
    std::string name;
};

struct RaceUpload {
    std::int64_t account = 0;
    int track = 0;
    int laps = 0;
    int timeTenths = 0;
    int kart = 0;
    int paint = 0;
    int startSide = 0;
    std::int64_t uploadedAt = 0;  // unix seconds
    std::string_view recording;
};

struct ListedRace {
    std::int64_t raceId = 0;
    int track = 0;
    int timeTenths = 0;
    int laps = 0;
    int kart = 0;
    std::int64_t uploadedAt = 0;
    int startSide = 0;
    std::string userName;
    std::int64_t total = 0;  // races matching the whole query
    int paint = 0;
};

inline constexpr int kRacesPerPage = 5;
inline constexpr std::int64_t kAccountIdLow = 10'000'000'000'000;   // 14 digits, so the game's
inline constexpr std::int64_t kAccountIdHigh = 99'999'999'999'999;  // number rule keeps them all

class Store {
  public:
    // Brings the name keys up to date (upgradeNameKeys) before anything else.
    explicit Store(std::unique_ptr<Database> db);

    // A new account with a fresh random number and a unique default name.
    StoreResult signUp(std::int64_t now, Account& account);
    // `key` is NameRules::key(name); the name is kept in its NFC form.
    StoreResult rename(std::int64_t account, std::string_view name, std::string_view key);
    StoreResult accountExists(std::int64_t account);
    // ok with `raceId` set when the upload became the player's listed race.
    StoreResult putRace(const RaceUpload& race, std::int64_t& raceId);
    StoreResult trackPage(int track, int laps, std::int64_t page, std::vector<ListedRace>& out);
    StoreResult userPage(std::string_view nameKey, std::int64_t page, std::vector<ListedRace>& out);
    // The race file when it is in the cache, without asking the database; empty otherwise.
    RaceCache::File cachedRaceFile(std::int64_t raceId);
    StoreResult raceFile(std::int64_t raceId, RaceCache::File& recording);
    StoreResult ping();

    // Gives every account the key of today's rule (NameRules::keyRule) when the database's keys
    // were made by another: once on a database from before look-alike keys (its keys are
    // lower-cased names), and again whenever ICU's data changes. All in one transaction, so a
    // failure changes nothing. Accounts whose names now share a key all keep working: the
    // earliest created keeps the key, each later one gets the key, U+001F and its account
    // number, a key no name can have (it can rename to a name of its own). Until this has
    // succeeded, everything that goes by name keys answers `unavailable` and tries it again.
    StoreResult upgradeNameKeys();

  private:
    StoreResult readPage(const DbResult& result, std::vector<ListedRace>& out);
    StoreResult keysReady();
    StoreResult rekey(Connection& connection, const std::string& rule);

    std::unique_ptr<Database> db_;
    NameRules names_;
    std::mutex rekeying_;
    std::atomic<bool> keysCurrent_ = false;
    RaceCache cache_;
};

}  // namespace brimble::server
