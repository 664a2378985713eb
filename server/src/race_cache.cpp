/*
 * Keeps entries in a list ordered by use, a map from race id to list position and a running byte
 * total. One mutex guards all three, and eraseLocked, called with it held, changes them together.
 */
#include "race_cache.h"

namespace brimble::server {

RaceCache::File RaceCache::find(std::int64_t raceId, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    const auto found = index_.find(raceId);
    if (found == index_.end()) return nullptr;
    const auto it = found->second;
    if (now - it->stored > kTtl) {
        eraseLocked(it);
        return nullptr;
    }
    // Relinks the node, so the iterator in index_ stays valid; stored is not renewed, so hits do
    // not extend an entry's life.
    order_.splice(order_.begin(), order_, it);
    return it->file;
}

void RaceCache::put(std::int64_t raceId, File file, Clock::time_point now) {
    if (!file || file->size() > kMaxBytes) return;
    std::lock_guard lock(mutex_);
    // The old entry goes first, or its bytes would stay counted.
    if (const auto found = index_.find(raceId); found != index_.end()) eraseLocked(found->second);
    bytes_ += file->size();
    order_.push_front({.raceId = raceId, .file = std::move(file), .stored = now});
    index_[raceId] = order_.begin();
    while (bytes_ > kMaxBytes) eraseLocked(std::prev(order_.end()));
}

void RaceCache::forget(std::int64_t raceId) {
    std::lock_guard lock(mutex_);
    if (const auto found = index_.find(raceId); found != index_.end()) eraseLocked(found->second);
}

void RaceCache::eraseLocked(std::list<Entry>::iterator it) {
    // Size and id are read before order_.erase destroys the entry.
    bytes_ -= it->file->size();
    index_.erase(it->raceId);
    order_.erase(it);
}

}  // namespace brimble::server
