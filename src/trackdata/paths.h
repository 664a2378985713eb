// The computer karts' recorded drives: per track, grid slot 2 to 4 and kart 1 to 8, one race
// recording in data/paths/track<N>/slot<S>_kart<K>.txt. The module hands out the text; the race
// stores it into the game's globals (race::createPath).
#pragma once

#include <optional>
#include <string>

namespace brimble::trackdata {

struct PathModule {
    int track;
    // The drive text, or nothing when the kart, slot or track has none.
    std::optional<std::string> drive(int slot, int kart) const;
};

PathModule trackPaths(int track);
inline constexpr PathModule track1paths{1}, track2paths{2}, track3paths{3}, track4paths{4},
    track5paths{5}, track6paths{6}, track7paths{7}, track8paths{8};

// Where a drive lives, for the recorder that writes them.
std::string drivePath(int track, int slot, int kart);

}  // namespace brimble::trackdata
