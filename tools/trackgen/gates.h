// The nine checkpoint gates: thin quadrilaterals laid square across the road at the layout's
// distances along the centre line, reaching past both road edges across the off-road ground and
// on into the walls, so that no kart gets round one (see passage.h).
#pragma once

#include <vector>

#include "centreline.h"
#include "geom.h"
#include "layout.h"
#include "passage.h"

namespace trackgen {

// World coordinates, positive rings, gate 1 first. Gates the layout gives are kept as they are.
std::vector<Ring> buildGates(const Layout& layout, const Centreline& line, const WallArea& walls);

}  // namespace trackgen
