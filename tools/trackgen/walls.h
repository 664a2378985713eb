// The walls: everything inside the layout's bounds that is neither road nor within the off-road
// margin of it, as whole-number convex polygons of at most eight vertices. The margin outline is
// the road grown by the margin and then simplified, so it strays from an exact offset by at most
// the layout's wall tolerance; a vertical cut opens the ring round the circuit so every part is
// a simple polygon for the decomposition. Pinned walls keep their place and shape.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "geom.h"
#include "layout.h"

namespace trackgen {

std::optional<std::vector<Ring>> buildWalls(const Layout& layout, const std::vector<Ring>& road,
                                            std::string& error);

}  // namespace trackgen
