// Race files kept in memory for downloads. A race file never changes under its id (a faster
// upload gets a new id), so a cached copy is never stale; the one thing a cache could get wrong
// is a race that was replaced, and the store forgets those itself. Sibling servers sharing one
// database do not hear of a replacement, so entries also expire after kTtl: a replaced race
// stays downloadable from a sibling for at most that long, which only ever gives a player the
// race they picked. Bounded by total bytes, least recently used first out.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace brimble::server {

class RaceCache {
  public:
    using Clock = std::chrono::steady_clock;
    using File = std::shared_ptr<const std::string>;

    static constexpr std::size_t kMaxBytes = 64 * 1024 * 1024;
    static constexpr std::chrono::seconds kTtl{60};

    File find(std::int64_t raceId, Clock::time_point now);
    void put(std::int64_t raceId, File file, Clock::time_point now);
    void forget(std::int64_t raceId);

  private:
    struct Entry {
        std::int64_t raceId;
        File file;
        Clock::time_point stored;
    };
    void eraseLocked(std::list<Entry>::iterator it);

    std::mutex mutex_;
    std::list<Entry> order_;  // most recently used first
    std::unordered_map<std::int64_t, std::list<Entry>::iterator> index_;
    std::size_t bytes_ = 0;
};

}  // namespace brimble::server
