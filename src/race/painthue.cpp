/*
 * Looks up the hue by kart and paint job, with the Value overload vetting its input before it
 * hands over to the int one; kart 2 with paint job 3 gives 310.
 */
#include "race/painthue.h"

#include <cmath>

namespace brimble::race {

namespace {
constexpr double kPaintHue[9][5] = {
    {0, 25, 320, 130, 240}, {0, 90, 310, 200, 170}, {0, 90, 310, 220, 160},
    {0, 0, 0, 0, 0},        {0, 50, 110, 220, 300}, {0, 50, 140, 220, 300},
    {0, 90, 120, 180, 270}, {0, 40, 120, 180, 310}, {0, 25, 320, 130, 240},
};
}  // namespace

double PaintHue(int kart, int paintJob) {
    if (kart < 1 || kart > 9 || paintJob < 1 || paintJob > 5) return 0;
    return kPaintHue[kart - 1][paintJob - 1];
}

double PaintHue(const platform::Value& kart, const platform::Value& paintJob) {
    auto k = kart.toNumber(), j = paintJob.toNumber();
    // A fraction such as 2.5 yields 0 instead of being cut to kart 2, and NaN fails here too, as
    // it never equals itself.
    if (!k || !j || *k != std::floor(*k) || *j != std::floor(*j)) return 0;
    // Out of range before it becomes an int, which not every number fits.
    if (*k < 1 || *k > 9 || *j < 1 || *j > 5) return 0;
    return PaintHue(static_cast<int>(*k), static_cast<int>(*j));
}

}  // namespace brimble::race
