#include "frontend/records.h"

#include <cmath>

#include "shell/helpers.h"

namespace brimble::frontend {

namespace {
// The prize of each place on track 1; every later track pays 50 more for every place.
constexpr int kPrizeTrack1[5] = {0, 750, 400, 200, 50};
constexpr int kPrizePerTrack = 50;
}  // namespace

std::optional<char> LapSlot(double laps) {
    if (laps == 7) return 'A';
    if (laps == 5) return 'B';
    if (laps == 3) return 'C';
    return std::nullopt;
}

std::optional<std::string> timeKey(const char* family, double laps, int track) {
    auto slot = LapSlot(laps);
    if (!slot) return std::nullopt;
    return std::string(family) + *slot + std::to_string(track);
}

std::string minutesSeconds(double seconds) {
    // Times are whole tenths of a second. Split as they are, the seconds of 180.4 come out as
    // 0.4000000000000057, which fourteen significant digits show as "0.40000000000001": the
    // split is made on whole tenths instead, so every time shows its one decimal.
    double tenths = std::round(seconds * 10);
    shell::WrapTime t = shell::wrap_time(tenths / 10);
    double secondTenths = tenths - t.minutes * 600 - t.hours * 36000 - t.days * 864000;
    return shell::numText(t.minutes) + "m " + shell::numText(secondTenths / 10) + "s";
}

std::string shownTime(double seconds) {
    return seconds > kLongestShownTime ? "--.-" : minutesSeconds(seconds);
}

int PositionPrize(int place, int track) {
    if (place < 1 || place > 4) return 0;
    return kPrizeTrack1[place] + kPrizePerTrack * (track - 1);
}

}  // namespace brimble::frontend
