// The download cache: bounded by bytes, least recently used out first, and never older than its
// time to live, so siblings sharing a database stop serving a replaced race soon.
#include <gtest/gtest.h>

#include "race_cache.h"

namespace brimble::server {
namespace {

RaceCache::File fileOf(std::size_t bytes) {
    return std::make_shared<const std::string>(bytes, '1');
}

TEST(RaceCache, KeepsTheRacesUsedLastWithinItsBytes) {
    RaceCache cache;
    const auto now = RaceCache::Clock::now();
    const std::size_t quarter = RaceCache::kMaxBytes / 4;
    for (std::int64_t id = 1; id <= 4; ++id) cache.put(id, fileOf(quarter), now);
    ASSERT_TRUE(cache.find(1, now)) << "race 1 is now the most recently used";
    cache.put(5, fileOf(quarter), now);
    EXPECT_FALSE(cache.find(2, now)) << "the least recently used race makes room";
    for (std::int64_t id : {1, 3, 4, 5}) EXPECT_TRUE(cache.find(id, now)) << id;
    cache.forget(3);
    EXPECT_FALSE(cache.find(3, now));
}

TEST(RaceCache, ForgetsRacesOlderThanItsTimeToLive) {
    RaceCache cache;
    const auto now = RaceCache::Clock::now();
    cache.put(7, fileOf(10), now);
    EXPECT_TRUE(cache.find(7, now + RaceCache::kTtl));
    EXPECT_FALSE(cache.find(7, now + RaceCache::kTtl + std::chrono::seconds(1)));
}

}  // namespace
}  // namespace brimble::server
