#include "random.h"

#include <sys/random.h>

#include <cassert>
#include <cerrno>
#include <cstdlib>

namespace brimble::server {

namespace {

std::uint64_t random64() {
    std::uint64_t value = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(&value);
    std::size_t got = 0;
    while (got < sizeof value) {
        const ssize_t n = getrandom(bytes + got, sizeof value - got, 0);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (errno != EINTR) {
            // Without the kernel's generator no account number could be trusted: stop rather
            // than hand out guessable ones.
            std::abort();
        }
    }
    return value;
}

}  // namespace

std::uint64_t randomBelow(std::uint64_t bound) {
    assert(bound > 0 && "randomBelow needs a bound above 0");
    // Rejection keeps every value equally likely.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    std::uint64_t value = 0;
    do {
        value = random64();
    } while (value >= limit);
    return value % bound;
}

}  // namespace brimble::server
