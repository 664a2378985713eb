// A track's layout: the short description a designer edits (data/tracks/layouts/track<N>.json)
// and trackgen turns into polygons.
//
// The centre line is a closed tangent polygon in world coordinates, in driving order: each
// corner is rounded by an arc of its radius (0 keeps a sharp vertex, used for the start point,
// which must come first and lie on a straight). Widths are the road's at each corner and blend
// linearly along the straights. Pinned polygons are copied into the data unchanged at the given
// position (1-based) and the generated polygons fit around them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "geom.h"

namespace trackgen {

struct Corner {
    Vec at;
    double radius = 0;
    double width = 0;
};

// A road polygon kept exactly; the road enters it across the chord entryLeft-entryRight and
// leaves across exitLeft-exitRight (left and right as the driver sees them). World coordinates.
struct RoadPin {
    int index = 0;
    Ring polygon;
    Vec entryLeft, entryRight, exitLeft, exitRight;
};

struct WallPin {
    int index = 0;
    Ring polygon;  // world coordinates
};

struct Bridge {
    Vec centre;
    double rotation = 0;  // degrees clockwise on the screen
};

struct Layout {
    int track = 0;
    std::string theme;
    std::string character;
    std::array<int, 3> ground{};  // the ground colour of the race world, for the drawing

    double width = 150;                       // default road width at a corner
    double margin = 60;                       // off-road ground between road and walls
    double wallTolerance = 8;                 // how far a wall outline may stray from road + margin
    double arcStep = 20;                      // degrees of a corner per road polygon
    double outerStep = 10;                    // degrees between vertices on the outside of a corner
    double roadGrid = 2, roadGridOffset = 0;  // road vertices snap to offset + k * grid (world)
    double wallCut = 1370;  // x of the vertical cut that opens the outer wall ring
    double startSensorHeight = 0;

    std::vector<Corner> corners;
    std::vector<RoadPin> roadPins;
    std::vector<WallPin> wallPins;
    Ring bounds;  // what the walls fill, world coordinates

    std::vector<Ring> fixedGates;  // world coordinates, when the gates are given
    std::vector<double> gateAt;    // else: distances along the centre line from the start line,
    double gateFirst = 300, gateLast = 300;  // or evenly spaced from gateFirst after the line to
                                             // gateLast before it
    double gateOverhang = 45, gateThickness = 20;

    std::vector<Bridge> bridges;
};

// Reads a layout file; on failure returns nothing and sets `error`.
std::optional<Layout> readLayout(const std::string& path, std::string& error);

}  // namespace trackgen
