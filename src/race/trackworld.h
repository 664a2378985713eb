// What the race builds around every track's data, per track: the ground colour seen beyond the
// tiles, the height of the start-line sensor and the bridges. One table, read by the race and
// by the art that draws the tracks. Header only, so tools take it without the race.
#pragma once

#include <algorithm>
#include <vector>

namespace brimble::race {

struct TrackLook {
    int r, g, b;   // ground colour, 0 to 255
    double lineH;  // height of the start-line sensor
};

inline const TrackLook& trackLook(int track) {
    static constexpr TrackLook kLooks[8] = {
        {117, 203, 37, 310},  {183, 183, 183, 330}, {36, 181, 25, 310},   {54, 132, 61, 270},
        {102, 189, 110, 280}, {102, 142, 106, 270}, {152, 152, 152, 180}, {178, 161, 120, 240}};
    return kLooks[std::clamp(track, 1, 8) - 1];
}

struct BridgePlace {
    double x, y, rotation;
};

// The bridges of a track (none on tracks 1, 2, 5 and 7).
inline std::vector<BridgePlace> bridgesOf(int track) {
    switch (track) {
        case 3:
            return {{1030, 1435, 0}};
        case 4:
            return {{1182, 885, 135}, {374, 497, 0}};
        case 6:
            return {{850, 325, 0}};
        case 8:
            return {{1030, 1439, 0}, {1825, 935, 270}};
        default:
            return {};
    }
}

}  // namespace brimble::race
