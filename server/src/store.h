// What the game server keeps: accounts (a random number below 10^14 and a user name unique
// ignoring case) and races (each player's best race per track and lap count, with its race file).
// The store hands out the random account numbers, default names and race ids itself and retries
// on the rare clash. Every write is one prepared statement in its own transaction, so a call that
// returned `ok` is committed. Downloads are served from a RaceCache when they can be. Safe to use
// from many threads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "database.h"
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
    explicit Store(std::unique_ptr<Database> db) : db_(std::move(db)) {}

    // A new account with a fresh random number and a unique default name.
    StoreResult signUp(std::int64_t now, Account& account);
    StoreResult rename(std::int64_t account, std::string_view name, std::string_view key);
    StoreResult accountExists(std::int64_t account);
    // ok with `raceId` set when the upload became the player's listed race.
    StoreResult putRace(const RaceUpload& race, std::int64_t& raceId);
    StoreResult trackPage(int track, int laps, std::int64_t page, std::vector<ListedRace>& out);
    StoreResult userPage(std::string_view nameKey, std::int64_t page, std::vector<ListedRace>& out);
    StoreResult raceFile(std::int64_t raceId, RaceCache::File& recording);
    StoreResult ping();

  private:
    StoreResult readPage(const DbResult& result, std::vector<ListedRace>& out);

    std::unique_ptr<Database> db_;
    RaceCache cache_;
};

}  // namespace brimble::server
