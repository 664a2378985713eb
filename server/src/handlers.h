// One handler per endpoint: read the fields by name, validate every one, ask the store, and
// answer with exactly the text the game reads. A request that is refused gets a 4xx status with
// a short fixed reason (never an echo of the input) and changes nothing; a 2xx status is only
// ever sent with a success text. The reasons may be logged as they are.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "names.h"
#include "race_check.h"
#include "rate_limit.h"
#include "store.h"

namespace brimble::server {

struct Request {
    std::string_view body;    // raw, as received
    std::string_view query;   // raw, after "?"
    std::string_view client;  // the address rate limits count
};

struct Reply {
    int status = 200;
    std::string body;
    std::string_view contentType = "text/plain; charset=utf-8";
    int retryAfterSeconds = 0;  // sent as Retry-After when above 0
};

// The highest page a list request may ask for; beyond the races there simply are none.
inline constexpr std::int64_t kMaxPage = 1'000'000;

class Handlers {
  public:
    Handlers(Store& store, RateLimiter& limiter, const RaceCheck& races)
        : store_(store), limiter_(limiter), races_(races) {}

    Reply signUp(const Request& request);
    Reply updateName(const Request& request);
    Reply getRaces(const Request& request);
    Reply searchRaces(const Request& request);
    Reply download(const Request& request);
    // The download's reply when it can be given without the database (a cached race or a
    // refused request); empty when the database must be asked.
    std::optional<Reply> downloadAtOnce(const Request& request);
    Reply create(const Request& request);
    Reply health();
    Reply moreGames();
    Reply moreGamesIcon(const Request& request);

  private:
    Store& store_;
    RateLimiter& limiter_;
    const RaceCheck& races_;
    NameRules names_;
};

}  // namespace brimble::server
