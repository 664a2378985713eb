// The records the front end keeps and shows: the lap-count letters of the best-time keys, the
// values that mean "no time yet", the way a stored time is shown, and the coins each
// finishing place pays on each track.
#pragma once

#include <optional>
#include <string>

namespace brimble::frontend {

constexpr double NoLapTime = 100000;       // a FastestLap key without a lap
constexpr double NoRaceTime = 1000000;     // a MyTimes or OnlineTimes key without a time
constexpr double kLongestShownTime = 799;  // above it a stored time is shown as "--.-"

// The LapSlot letter of a lap count: 7 laps "A", 5 "B", 3 "C"; none for any other count.
std::optional<char> LapSlot(double laps);
// "MyTimesB3" for family "MyTimes", 5 laps, track 3; none when the laps have no slot.
std::optional<std::string> timeKey(const char* family, double laps, int track);

// A time as the result screens show it: whole minutes, "m ", the seconds with their
// fraction, "s" ("1m 15.3s").
std::string minutesSeconds(double seconds);
// A stored time as the race options and the create-race chooser show it: "--.-" above
// 799 seconds (both "no time" values among them), else minutesSeconds.
std::string shownTime(double seconds);

// Coins paid for finishing place 1..4 on track 1..8.
int PositionPrize(int place, int track);

}  // namespace brimble::frontend
