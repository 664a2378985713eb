// The road surface as convex polygons: the centre line is cut into cross-sections
// ("stations": the road's left and right edge points, snapped to the layout's grid), and
// consecutive sections are joined into strips, merged while they stay convex and within eight
// vertices. Neighbouring polygons share their cross-section exactly, so the road has neither
// gaps nor overlaps; pinned polygons take the place of the sections they cover.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "centreline.h"
#include "geom.h"
#include "layout.h"

namespace trackgen {

// World coordinates, positive rings, in driving order (pins at their indices).
std::optional<std::vector<Ring>> buildRoad(const Layout& layout, const Centreline& line,
                                           std::string& error);

}  // namespace trackgen
