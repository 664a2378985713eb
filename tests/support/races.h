// Race files that the server's race check takes for real races, for the tests of the server and
// of the game alike: built from the computer karts' committed drives (data/paths), which the race
// itself recorded over seven laps from grid slots 2, 3 and 4.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace brimble::test {

struct RealRace {
    std::string file;
    std::int64_t tenths = 0;  // the race time, as the race clock stops at the finish
};

// A race of `laps` laps on `track` as the game uploads it from start side `side` (1 or 2),
// taking `tenths` when that is slower than the race can be, and as little as it can otherwise.
// It is the track's fastest drive from grid slot 2; for fewer laps the laps past the finish are
// left out where the drive crosses the line, so the file ends as such a race's does: the coast
// to rest and a second at rest. A slower time is met by standing on the grid first; from side 1
// the kart first pulls across to slot 2, at a kart's acceleration, which takes 3.9 s.
// Seeds give different files of the same race (a few more samples at rest at the end).
RealRace realRace(int track, int laps, int side, std::int64_t tenths = 0, int seed = 0);
// The fastest such race from side 2.
inline RealRace realRace(int track, int laps) {
    return realRace(track, laps, 2);
}

// A committed drive as it is (seven laps, from grid slot 2, 3 or 4), and the times it crossed
// the line to finish seven laps and three.
struct CommittedDrive {
    std::string file;
    std::int64_t tenths = 0, threeLapTenths = 0;
};
CommittedDrive committedDrive(int track, int slot, int kart);

// A time as the game writes it ("83.4", "90"), and back; empty when it is not one.
std::string timerText(std::int64_t tenths);
std::optional<std::int64_t> timerTenths(const std::string& timer);

// Standard Base64 with padding, as the game encodes a race file for its upload.
std::string base64(const std::string& bytes);

}  // namespace brimble::test
