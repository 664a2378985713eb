/*
 * Turns shape fixtures into polygons and measures their area, overlap, distance and bounds. The
 * side tests rest on the sign of cross(), with positive meaning inside, so a polygon that is
 * tested against or clipped to must be convex and have a positive shoelace(). rect() gives that
 * winding when x0 < x1 and y0 < y1. The distance functions first ask inside() or overlapArea(),
 * and measure to the edges only when those find no contact.
 */
#include "geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brimble::trackdata::test {

namespace {

// Twice the signed area of the triangle o, a, b, zero when they are in line: (0,0), (1,0), (0,1)
// gives 1, and swapping a and b gives -1.
double cross(Pt o, Pt a, Pt b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

double segmentDistance(Pt p, Pt a, Pt b) {
    double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    // Clamping keeps the nearest point on the segment; when a and b coincide, t is 0 and the
    // distance is to a.
    double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0;
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

}  // namespace

Poly worldPoly(const ShapeFixture& f, double dx, double dy) {
    Poly p;
    for (size_t i = 0; i + 1 < f.shape.size(); i += 2)
        p.push_back({f.shape[i] + dx, f.shape[i + 1] + dy});
    return p;
}

std::vector<Poly> worldPolys(const std::vector<ShapeFixture>& fixtures) {
    std::vector<Poly> out;
    for (const ShapeFixture& f : fixtures) out.push_back(worldPoly(f));
    return out;
}

// Twice the signed area, its sign telling the winding: rect(0, 0, 2, 1) gives 4.
double shoelace(const Poly& p) {
    double s = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        Pt a = p[i], b = p[(i + 1) % p.size()];
        s += a.x * b.y - b.x * a.y;
    }
    return s;
}

double area(const Poly& p) {
    return std::fabs(shoelace(p)) / 2;
}

// Corners in line, repeated corners and the reverse winding all fail, as their turn is not
// positive.
bool strictlyConvex(const Poly& p) {
    for (size_t i = 0; i < p.size(); ++i)
        if (cross(p[i], p[(i + 1) % p.size()], p[(i + 2) % p.size()]) <= 0) return false;
    return p.size() >= 3;
}

// Clips a by each edge of b in turn, keeping the part on the inner side. The winding of a does not
// matter, since area() drops the sign.
double overlapArea(const Poly& a, const Poly& b) {
    Poly out = a;
    for (size_t i = 0; i < b.size() && !out.empty(); ++i) {
        Pt e0 = b[i], e1 = b[(i + 1) % b.size()];
        Poly in = out;
        out.clear();
        for (size_t j = 0; j < in.size(); ++j) {
            Pt p = in[j], q = in[(j + 1) % in.size()];
            double sp = cross(e0, e1, p), sq = cross(e0, e1, q);
            if (sp >= 0) out.push_back(p);
            if ((sp >= 0) != (sq >= 0)) {
                // Exactly one of sp and sq is negative here, so the divisor is not zero; sp 3 and
                // sq -1 put the crossing at t 0.75 from p to q.
                double t = sp / (sp - sq);
                out.push_back({p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t});
            }
        }
    }
    return out.size() < 3 ? 0 : area(out);
}

// Points on an edge count as inside.
bool inside(Pt p, const Poly& poly) {
    for (size_t i = 0; i < poly.size(); ++i)
        if (cross(poly[i], poly[(i + 1) % poly.size()], p) < 0) return false;
    return true;
}

double distance(Pt p, const Poly& poly) {
    if (inside(p, poly)) return 0;
    double d = 1e18;
    for (size_t i = 0; i < poly.size(); ++i)
        d = std::min(d, segmentDistance(p, poly[i], poly[(i + 1) % poly.size()]));
    return d;
}

// Between polygons that do not overlap, the shortest gap starts at a corner of one of them, so
// corners against edges, both ways round, find it.
double distance(const Poly& a, const Poly& b) {
    if (overlapArea(a, b) > 0) return 0;
    double d = 1e18;
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j) {
            d = std::min(d, segmentDistance(a[i], b[j], b[(j + 1) % b.size()]));
            d = std::min(d, segmentDistance(b[j], a[i], a[(i + 1) % a.size()]));
        }
    return d;
}

Poly rect(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Turns p about its own origin before moving it: at 90 degrees, the corner (1,0) lands at (at.x,
// at.y + 1).
Poly placed(const Poly& p, Pt at, double degrees) {
    double r = degrees * std::numbers::pi / 180, c = std::cos(r), s = std::sin(r);
    Poly out;
    for (Pt v : p) out.push_back({at.x + v.x * c - v.y * s, at.y + v.x * s + v.y * c});
    return out;
}

// An empty polygon gives the default Bounds unchanged.
Bounds bounds(const Poly& p) {
    Bounds b;
    for (Pt v : p) {
        b.x0 = std::min(b.x0, v.x), b.y0 = std::min(b.y0, v.y);
        b.x1 = std::max(b.x1, v.x), b.y1 = std::max(b.y1, v.y);
    }
    return b;
}

Bounds bounds(const std::vector<Poly>& ps) {
    Bounds b;
    for (const Poly& p : ps) {
        Bounds q = bounds(p);
        b.x0 = std::min(b.x0, q.x0), b.y0 = std::min(b.y0, q.y0);
        b.x1 = std::max(b.x1, q.x1), b.y1 = std::max(b.y1, q.y1);
    }
    return b;
}

}  // namespace brimble::trackdata::test
