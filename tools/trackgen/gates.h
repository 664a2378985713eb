// The nine checkpoint gates: thin quadrilaterals laid square across the road at the layout's
// distances along the centre line, reaching past both road edges into the off-road ground.
#pragma once

#include <vector>

#include "centreline.h"
#include "geom.h"
#include "layout.h"

namespace trackgen {

// World coordinates, positive rings, gate 1 first.
std::vector<Ring> buildGates(const Layout& layout, const Centreline& line);

}  // namespace trackgen
