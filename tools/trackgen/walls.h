// The walls: everything inside the layout's bounds that is neither road nor within the off-road
// margin of it, as whole-number convex polygons of at most eight vertices. The margin outline is
// the road grown by the margin and then simplified, so it strays from an exact offset by at most
// the layout's wall tolerance; a vertical cut opens the ring round the circuit so every part is
// a simple polygon for the decomposition. Pinned walls keep their place and shape.
//
// Where a gate's end stops short of the walls (a gate the layout gives, or one that cannot be
// made long enough), the walls close in on it: a tooth of wall along the gate's line takes the
// end kGateEndInWalls deep, as far as the off-road ground of kMinOffRoad beside the road allows.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "geom.h"
#include "layout.h"

namespace trackgen {

// Off-road ground between the road and the walls, at least.
constexpr double kMinOffRoad = 40;

std::optional<std::vector<Ring>> buildWalls(const Layout& layout, const std::vector<Ring>& road,
                                            const std::vector<Ring>& gates, std::string& error);

}  // namespace trackgen
