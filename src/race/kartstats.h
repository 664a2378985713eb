// KartStats: a kart's maximum speed M (world units a frame) and steering rate T (degrees),
// from its kart number and the engine and tyre levels in use.
#pragma once

namespace brimble::race {

struct KartStats {
    double M = 11.5;
    double T = 10.5;
};

// Levels outside 1..5 and karts outside 1..9 count as the nearest valid one.
KartStats kartStats(int kart, int engine, int tyres);

}  // namespace brimble::race
