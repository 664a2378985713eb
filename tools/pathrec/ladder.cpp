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

// Each grid slot's karts keep a line of their own, so the three computer karts of a race drive
// side by side instead of through one another. Slot 2 starts on the left of the grid and keeps
// left, slot 3 starts on the right and keeps right, slot 4 (behind slot 2) takes the middle.
// The outer lines leave a kart's box a few units inside the road's 140 to 166-unit width.
constexpr double kSlotLane[3] = {-55, 55, 0};
// Every driver takes bends as one looking this far ahead would: drivers that look further cut
// inside bends more, and karts of different skill on neighbouring lines would meet there.
constexpr double kCornerLookAhead = 110;
// Degrees a kart may slide before its driver lets the slide close: a kart drawn across its
// way takes up most of a neighbouring line.
constexpr double kMaxSlide = 14;
}  // namespace

const Rung& rung(int kart) {
    return kLadder[std::clamp(kart, 1, 8) - 1];
}

race::DriverSkill driverFor(int kart, int slot) {
    race::DriverSkill skill = rung(kart).skill;
    skill.lane = kSlotLane[std::clamp(slot, 2, 4) - 2];
    skill.cornerLookAhead = kCornerLookAhead;
    skill.maxSlide = kMaxSlide;
    return skill;
}

}  // namespace brimble::pathrec
