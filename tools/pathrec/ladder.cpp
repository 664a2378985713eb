#include "ladder.h"

#include <algorithm>

namespace brimble::pathrec {

namespace {
// Sloppier drivers look less far ahead and let the heading wander further before steering,
// so they weave, run wide and lose time in every corner; the best also fire their nitros.
constexpr Rung kLadder[8] = {
    {1, 1, 0, {.lookAhead = 40, .lookAheadPerSpeed = 3, .deadZone = 14, .straightForNitro = 1e9}},
    {1, 1, 0, {.lookAhead = 45, .lookAheadPerSpeed = 3.5, .deadZone = 10, .straightForNitro = 1e9}},
    {1, 1, 1, {.lookAhead = 45, .lookAheadPerSpeed = 3.5, .deadZone = 11, .straightForNitro = 600}},
    {2, 2, 1, {.lookAhead = 55, .lookAheadPerSpeed = 4.5, .deadZone = 8, .straightForNitro = 550}},
    {3, 3, 2, {.lookAhead = 60, .lookAheadPerSpeed = 5, .deadZone = 6, .straightForNitro = 500}},
    {3, 4, 3, {.lookAhead = 65, .lookAheadPerSpeed = 5.5, .deadZone = 5, .straightForNitro = 450}},
    {3, 4, 3, {.lookAhead = 70, .lookAheadPerSpeed = 6, .deadZone = 4, .straightForNitro = 450}},
    {4, 5, 4, {.lookAhead = 70, .lookAheadPerSpeed = 6, .deadZone = 3, .straightForNitro = 400}},
};
}  // namespace

const Rung& rung(int kart) {
    return kLadder[std::clamp(kart, 1, 8) - 1];
}

}  // namespace brimble::pathrec
