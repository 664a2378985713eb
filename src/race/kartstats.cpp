/*
 * Adds a kart's own bonus and its upgrade levels to a shared base, with out-of-range inputs
 * clamped first so the table index stays valid.
 */
#include "race/kartstats.h"

#include <algorithm>

namespace brimble::race {

namespace {
constexpr double kBaseM = 11.5, kBaseT = 10.5;
constexpr double kLevelStep = 0.2;  // per engine level on M, per tyre level on T
struct KartAdds {
    double m, t;
};
constexpr KartAdds kKartAdds[9] = {{0, 0},     {-0.2, 0.1}, {0.3, 0.2}, {0.4, 0.4}, {0.6, 0.5},
                                   {0.8, 0.7}, {0.9, 0.7},  {0.9, 0.8}, {1, 1}};
}  // namespace

KartStats kartStats(int kart, int engine, int tyres) {
    kart = std::clamp(kart, 1, 9);
    engine = std::clamp(engine, 1, 5);
    tyres = std::clamp(tyres, 1, 5);
    const KartAdds& a = kKartAdds[kart - 1];
    // Kart 5 with engine 3 and tyres 2 gets M = 11.5 + 0.6 + 0.4 = 12.5 and T = 10.5 + 0.5 + 0.2 =
    // 11.2.
    return {kBaseM + a.m + kLevelStep * (engine - 1), kBaseT + a.t + kLevelStep * (tyres - 1)};
}

}  // namespace brimble::race
