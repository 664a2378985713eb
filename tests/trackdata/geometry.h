// Exact plane geometry for checking track data: convex polygons in world coordinates (y down),
// clipped against each other to measure overlaps, so polygons that only share an edge never
// count as overlapping.
#pragma once

#include <vector>

#include "trackdata/shapes.h"

namespace brimble::trackdata::test {

struct Pt {
    double x = 0, y = 0;
};
using Poly = std::vector<Pt>;

// A fixture's polygon moved by (dx, dy): the shape sets are carried centred at (1000, 1000).
Poly worldPoly(const ShapeFixture& f, double dx = 1000, double dy = 1000);
std::vector<Poly> worldPolys(const std::vector<ShapeFixture>& fixtures);

// Sum of x(i) * y(i+1) - x(i+1) * y(i): above zero is clockwise on the screen.
double shoelace(const Poly& p);
bool strictlyConvex(const Poly& p);
double overlapArea(const Poly& a, const Poly& b);
double area(const Poly& p);
bool inside(Pt p, const Poly& poly);            // inside or on the boundary
double distance(Pt p, const Poly& poly);        // 0 inside
double distance(const Poly& a, const Poly& b);  // 0 when they overlap or touch
Poly rect(double x0, double y0, double x1, double y1);
// Rotated by `degrees` clockwise on the screen about the origin, then moved to `at`.
Poly placed(const Poly& p, Pt at, double degrees);

struct Bounds {
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
};
Bounds bounds(const Poly& p);
Bounds bounds(const std::vector<Poly>& ps);

}  // namespace brimble::trackdata::test
