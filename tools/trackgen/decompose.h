// Convex decomposition of a simple polygon without holes: ear clipping (the fattest ear first,
// so few slivers remain) followed by a Hertel-Mehlhorn merge that removes diagonals while the
// union stays convex and within the vertex cap. Uses only the polygon's own vertices, so
// whole-number input gives whole-number pieces, and the pieces neither overlap nor leave gaps.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "geom.h"

namespace trackgen {

// `ring` is simple and positive. Fails only on a polygon that is not simple.
std::optional<std::vector<Ring>> convexPieces(const Ring& ring, size_t maxVertices,
                                              std::string& error);

}  // namespace trackgen
