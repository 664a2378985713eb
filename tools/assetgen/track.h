// A track as the art needs it: road, wall and gate polygons in world coordinates (the race
// world of 2000 x 2000, y down), the look it is drawn in, and its name.
//
// Rules: the data file data/tracks/track<N>.json is read as the race reads it (road stored at a
// quarter of world size about the world centre, walls and gates at world size about it). Until
// a track's file exists, a placeholder ring through the start line stands in, so the build
// always has art. A file that exists but cannot be read fails the run with its name.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "canvas.h"

namespace brimble::assetgen {

constexpr double kWorld = 2000;

using Polygon = std::vector<double>;  // x1, y1, x2, y2, ...

enum class Scenery { Meadow, City, River, Pines, Park, Marsh, Quarry, Canyon };

struct Theme {
    Scenery scenery;
    Rgb ground;        // the race's ground colour of the track
    std::string name;  // shown on the track's title picture
};

struct Bridge {
    double x, y, rotation;  // centre of the 140 x 300 picture, degrees clockwise
};

struct TrackData {
    int number = 0;
    bool placeholder = false;
    Theme theme;
    std::vector<Polygon> road, walls, gates;
    std::vector<Bridge> bridges;
};

// The look of track n (1..8): scenery, ground colour and name.
Theme themeOf(int track);

// Reads track n from `dir`, or builds the placeholder when the file is missing.
TrackData loadTrack(const std::filesystem::path& dir, int track);

// Where the race puts the start line and the grid (the same on every track).
constexpr double kStartX = 1370, kStartY = 1435;
struct Slot {
    double x, y;
};
inline constexpr Slot kGridSlots[4] = {{1440, 1395}, {1440, 1475}, {1520, 1395}, {1520, 1475}};

}  // namespace brimble::assetgen
