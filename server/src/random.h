// Unpredictable numbers from the kernel (getrandom), for account numbers and race ids. Account
// numbers are the only proof of who sends an upload or a name change, so they must not be
// guessable from earlier ones; there is no generator state to seed or share between threads.
#pragma once

#include <cstdint>

namespace brimble::server {

// Uniform in [0, bound); bound must be above 0.
std::uint64_t randomBelow(std::uint64_t bound);

}  // namespace brimble::server
