/*
 * Decides whether a client may act now, using token buckets that are topped up from the elapsed
 * time when looked at, so no timer runs. allow does the whole step under one mutex: find or create
 * the client, refill the bucket, take a token. The rules are not changed after construction, so
 * retryAfterSeconds reads them without the lock.
 */
#include "rate_limit.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace brimble::server {

void RateLimiter::refill(Bucket& bucket, const RateRule& rule, Clock::time_point now) const {
    const double hours =
        std::chrono::duration<double, std::ratio<3600>>(now - bucket.updated).count();
    // At 30 per hour, six minutes add 3 tokens; the cap keeps a long absence from saving up more
    // than burst.
    if (hours > 0) bucket.tokens = std::min(rule.burst, bucket.tokens + hours * rule.perHour);
    bucket.updated = now;
}

// Call with mutex_ held. Leaves fewer than maxClients entries, so the caller can add one.
void RateLimiter::forgetIdle(Clock::time_point now) {
    for (auto it = clients_.begin(); it != clients_.end();) {
        bool idle = true;
        for (std::size_t a = 0; a < kLimitedActions; ++a) {
            // Works on a copy: the refill only tells whether the bucket would be full by now.
            Bucket bucket = it->second.buckets[a];
            refill(bucket, rules_.rules[a], now);
            if (bucket.tokens < rules_.rules[a].burst) idle = false;
        }
        it = idle ? clients_.erase(it) : std::next(it);
    }
    // Still full: a flood of addresses. Forgetting some busy clients is better than growing
    // without bound; they simply start again with full buckets.
    while (clients_.size() >= rules_.maxClients) clients_.erase(clients_.begin());
}

bool RateLimiter::allow(std::string_view client, LimitedAction action, Clock::time_point now) {
    if (!rules_.enabled) return true;
    const std::string key = clientKey(client);
    const auto index = static_cast<std::size_t>(action);
    std::lock_guard lock(mutex_);
    auto it = clients_.find(key);
    if (it == clients_.end()) {
        if (clients_.size() >= rules_.maxClients) forgetIdle(now);
        Client fresh;
        for (std::size_t a = 0; a < kLimitedActions; ++a) {
            fresh.buckets[a] = {.tokens = rules_.rules[a].burst, .updated = now};
        }
        it = clients_.emplace(key, fresh).first;
    }
    Bucket& bucket = it->second.buckets[index];
    refill(bucket, rules_.rules[index], now);
    // Tokens are fractional: 0.9 is refused but kept, and goes on growing.
    if (bucket.tokens < 1) return false;
    bucket.tokens -= 1;
    return true;
}

int RateLimiter::retryAfterSeconds(LimitedAction action) const {
    const RateRule& rule = rules_.rules[static_cast<std::size_t>(action)];
    // The time one whole token takes from an empty bucket, so the longest wait: 120 per hour gives
    // 30 seconds.
    return std::max(1, static_cast<int>(std::ceil(3600.0 / rule.perHour)));
}

std::string RateLimiter::clientKey(std::string_view address) {
    const std::string text(address);
    unsigned char bytes[16];
    if (inet_pton(AF_INET6, text.c_str(), bytes) == 1) {
        static constexpr unsigned char kMappedV4[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
        // An IPv4 client seen through an IPv6 socket gets its plain IPv4 key, so both forms share
        // one bucket.
        if (std::memcmp(bytes, kMappedV4, sizeof kMappedV4) == 0) {
            char v4[INET_ADDRSTRLEN];
            inet_ntop(AF_INET, bytes + 12, v4, sizeof v4);
            return v4;
        }
        std::memset(bytes + 8, 0, 8);
        char v6[INET6_ADDRSTRLEN];
        inet_ntop(AF_INET6, bytes, v6, sizeof v6);
        return std::string(v6) + "/64";
    }
    return text;
}

}  // namespace brimble::server
