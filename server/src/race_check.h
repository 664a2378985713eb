// Uploaded races checked against what a real race on the shipped tracks can be.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace brimble::server {

struct RaceClaim {
    int track = 0;      // 1 to 8
    int laps = 0;       // 3, 5 or 7
    int startSide = 0;  // 1 or 2
    std::int64_t timeTenths = 0;
};

class RaceCheck {
  public:
    // Reads the eight tracks' data from `tracksDir` (track1.json ... track8.json). Empty with
    // `why` set when any is missing or unreadable.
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
