// A picture of a track drawn from its data, for reviewing layouts at a glance: road, off-road
// ground, walls, gates numbered in driving order, start line and sensor, grid, bridges.
#pragma once

#include <string>

#include "centreline.h"
#include "checks.h"
#include "layout.h"

namespace trackgen {

// Writes a PNG; false when the file cannot be written.
bool renderTrack(const Layout& layout, const Centreline& line, const TrackShapes& shapes,
                 const Figures& figures, const std::string& path);

}  // namespace trackgen
