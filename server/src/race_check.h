// Uploaded races checked against what a real race on the shipped tracks can be. The drive is
// replayed as the game replays a downloaded race against its player: its samples added up from
// the grid slot it started on, the kart's body tested against the gates and the start line
// frame by frame, laps counted only over the nine gates in order. It must start from rest,
// never move faster than the fastest kart, keep its centre out of the walls, finish its laps at
// the frame its time names and end soon after, as a race file ends once the kart has coasted to
// rest.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace brimble::server {

struct RaceClaim {
    int track = 0;  // 1 to 8
    int laps = 0;   // 3, 5 or 7
    // The grid slot the drive starts on: an upload's start side, 1 or 2. Slots 3 and 4 are
    // where the computer karts' recorded drives start; no upload can name them.
    int startSide = 0;
    std::int64_t timeTenths = 0;  // the race time sent, in tenths of a second
};

class RaceCheck {
  public:
    // Reads the eight tracks' data from `tracksDir` (track1.json ... track8.json): the walls and
    // the nine gates, each a convex polygon of 3 to 8 vertices as the race builds its bodies of
    // them. Empty with `why` set when any is missing, unreadable or not such polygons.
    static std::unique_ptr<RaceCheck> load(const std::string& tracksDir, std::string& why);
    ~RaceCheck();

    // Empty when `recording` (a well-formed race file) is a drive the claim can come from;
    // otherwise the reason, in a few words.
    std::optional<std::string> problem(std::string_view recording, const RaceClaim& claim) const;

  private:
    struct Tracks;
    explicit RaceCheck(std::unique_ptr<Tracks> tracks);
    std::unique_ptr<Tracks> tracks_;
};

}  // namespace brimble::server
