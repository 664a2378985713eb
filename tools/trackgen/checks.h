// Every rule the race places on a track's data, checked on the generated polygons, and the
// figures that describe a track (counts, lap length, narrowest road).
#pragma once

#include <string>
#include <vector>

#include "centreline.h"
#include "geom.h"
#include "layout.h"

namespace trackgen {

struct TrackShapes {
    std::vector<Ring> road, walls, gates;  // world coordinates
};

struct Figures {
    size_t roadPolygons = 0, roadVertices = 0, wallPolygons = 0, wallVertices = 0;
    double lap = 0;        // along the centre line
    double narrowest = 0;  // measured square to the centre line
    double atGrid = 0;     // road width across the front grid slots
};

struct Checked {
    Figures figures;
    std::vector<std::string> problems;  // empty when every rule holds
};

Checked checkTrack(const Layout& layout, const Centreline& line, const TrackShapes& shapes);

// Road width square to the centre line at s, measured on the polygons.
double roadWidthAt(const Centreline& line, const std::vector<Ring>& road, double s);

}  // namespace trackgen
