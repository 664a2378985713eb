// Per-client limits on the requests that create or change something: sign-ups, name changes
// and uploads. Each client (an IPv4 address, or the /64 network of an IPv6 address, which one
// household gets whole) has a token bucket per action: `burst` requests at once, refilled at
// `perHour`. Every attempt takes a token, refused or not, so guessing account numbers through
// name changes or uploads is as slow as the limit. The table of clients is bounded: idle
// clients (full buckets) are forgotten first. Limits are per process; a fleet of N servers
// behind a load balancer lets a client through up to N times as often.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace brimble::server {

enum class LimitedAction { signUp, rename, upload };
inline constexpr std::size_t kLimitedActions = 3;

struct RateRule {
    double burst = 1;
    double perHour = 1;
};

struct RateRules {
    bool enabled = true;
    // A player signs up once per device, renames a few times and uploads after a race of at
    // least a minute; a family or a school behind one address still fits.
    std::array<RateRule, kLimitedActions> rules = {{
        {.burst = 10, .perHour = 30},   // sign-ups
        {.burst = 20, .perHour = 120},  // name changes
        {.burst = 30, .perHour = 600},  // uploads
    }};
    std::size_t maxClients = 100'000;
};

class RateLimiter {
  public:
    using Clock = std::chrono::steady_clock;

    explicit RateLimiter(RateRules rules) : rules_(rules) {}

    // Takes a token when there is one.
    bool allow(std::string_view client, LimitedAction action, Clock::time_point now);

    // Seconds until the next token of `action` comes, for Retry-After.
    int retryAfterSeconds(LimitedAction action) const;

    // The key a client's address is counted under.
    static std::string clientKey(std::string_view address);

  private:
    struct Bucket {
        double tokens = 0;
        Clock::time_point updated;
    };
    struct Client {
        std::array<Bucket, kLimitedActions> buckets;
    };

    void refill(Bucket& bucket, const RateRule& rule, Clock::time_point now) const;
    void forgetIdle(Clock::time_point now);

    RateRules rules_;
    std::mutex mutex_;
    std::unordered_map<std::string, Client> clients_;
};

}  // namespace brimble::server
