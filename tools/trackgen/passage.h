// Whether a kart can get round a gate. The race stops a kart whose front strip meets a wall and
// counts a gate when the kart's box meets it, so a gate is only sure to be passed if the walls
// and the gate together close the way: the point in the middle of the strip's back edge never
// enters a wall, and the box holds the disc of kBoxReachPastStrip about that point, so the point
// never comes that close to a gate the kart misses. The gate is sealed when the walls and the
// gate grown by that reach leave no way for the point from the road before the gate to the road
// after it. The check runs on a raster that errs towards open ground (a cell is blocked only
// when all of it is), so a gate it calls sealed is sealed in the exact geometry too.
#pragma once

#include <vector>

#include "centreline.h"
#include "geom.h"

namespace trackgen {

// The walls as one area: their polygons share edges, so only the edges no other polygon
// covers bound the area.
class WallArea {
  public:
    explicit WallArea(const std::vector<Ring>& walls);
    // How far p lies inside the walls; below zero, how far outside them.
    double depth(Vec p) const;
    bool inside(Vec p) const;
    struct Edge {
        Vec a, b;
    };
    const std::vector<Edge>& outline() const { return outline_; }
    const std::vector<Ring>& polygons() const { return walls_; }

  private:
    std::vector<Ring> walls_;
    std::vector<Box> boxes_;
    std::vector<Edge> outline_;
};

// How deep the design takes every gate's ends into the walls: well past the reach of the box,
// so that neither the rounding of the gates nor the simplified wall outline opens a way round.
constexpr double kGateEndInWalls = 12;

// How far each end of a quadrilateral gate reaches into the walls, taken at the end's shallower
// corner (below zero: that corner stands so far short of the walls), and how wide the gap is
// between the end and the walls (0 when they meet).
struct GateEnd {
    double reach = 0, gap = 0;
    Vec a, b;  // the end's corners
    Vec out;   // unit direction along the gate, away from its other end
    Vec at() const { return (a + b) * 0.5; }
};
std::vector<GateEnd> gateEnds(const Ring& gate, const WallArea& walls);

// For each gate, whether a kart can drive from the road before it to the road after it without
// its front strip meeting a wall or its box meeting the gate. All gates close the road at once,
// so a gate reported open really has a way round it (unless every other gate is open too, or
// no open road lies beside it on the centre line).
std::vector<bool> gatesOpen(const WallArea& walls, const std::vector<Ring>& gates,
                            const Centreline& line, const Box& area);

}  // namespace trackgen
