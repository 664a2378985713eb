#include "walls.h"

#include <algorithm>
#include <clipper.hpp>
#include <cstdio>

#include "decompose.h"
#include "passage.h"

namespace trackgen {

namespace {

namespace cl = ClipperLib;

constexpr double kArcTolerance = 0.25;
constexpr size_t kMaxVertices = 8;
// A tooth is this much wider than the gate on each side, and keeps this much more than the
// least off-road ground from the road (the whole-number outline may cut a unit inside).
constexpr double kToothWing = 10, kToothClearance = 1;
constexpr double kToothStep = 1;
// A tooth looks along the gate past the gap for twice the depth it wants and this much more,
// and stops where the end has got no deeper in the walls over this distance: a wall too thin
// or too oblique to take the end that deep does not send a tooth down its length.
constexpr double kToothPatience = 10;

cl::Path toPath(const Ring& r) {
    cl::Path p;
    for (Vec v : r)
        p.push_back(
            {static_cast<cl::cInt>(std::llround(v.x)), static_cast<cl::cInt>(std::llround(v.y))});
    return p;
}

Ring toRing(const cl::Path& p) {
    Ring r;
    for (const cl::IntPoint& v : p) r.push_back({double(v.X), double(v.Y)});
    return r;
}

double pointLineDistance(const cl::IntPoint& p, const cl::IntPoint& a, const cl::IntPoint& b) {
    return distanceToSegment({double(p.X), double(p.Y)}, {double(a.X), double(a.Y)},
                             {double(b.X), double(b.Y)});
}

// Douglas-Peucker between path[from] and path[to] (indices modulo the size), keeping `from`.
void simplifyRun(const cl::Path& path, size_t from, size_t to, double tolerance, cl::Path& out) {
    const size_t n = path.size();
    size_t span = (to + n - from) % n;
    double worst = -1;
    size_t at = from;
    for (size_t k = 1; k < span; ++k) {
        size_t i = (from + k) % n;
        double d = pointLineDistance(path[i], path[from], path[to % n]);
        if (d > worst) worst = d, at = i;
    }
    if (worst > tolerance) {
        simplifyRun(path, from, at, tolerance, out);
        simplifyRun(path, at, to, tolerance, out);
    } else {
        out.push_back(path[from]);
    }
}

cl::Path simplifyRing(const cl::Path& path, double tolerance) {
    if (path.size() < 5) return path;
    size_t far = 0;
    double best = -1;
    for (size_t i = 1; i < path.size(); ++i) {
        double d = std::hypot(double(path[i].X - path[0].X), double(path[i].Y - path[0].Y));
        if (d > best) best = d, far = i;
    }
    cl::Path out;
    simplifyRun(path, 0, far, tolerance, out);
    simplifyRun(path, far, path.size(), tolerance, out);
    return out;
}

// The walls round the road, with the `teeth` of off-road ground handed over to them.
std::optional<std::vector<Ring>> wallsAround(const Layout& layout, const std::vector<Ring>& road,
                                             const cl::Paths& teeth, std::string& error) {
    cl::Paths roadPaths, merged;
    for (const Ring& r : road) roadPaths.push_back(toPath(r));
    {
        cl::Clipper c;
        c.AddPaths(roadPaths, cl::ptSubject, true);
        c.Execute(cl::ctUnion, merged, cl::pftNonZero, cl::pftNonZero);
    }
    cl::Paths grown;
    {
        cl::ClipperOffset o(2.0, kArcTolerance);
        o.AddPaths(merged, cl::jtRound, cl::etClosedPolygon);
        o.Execute(grown, layout.margin);
    }
    for (cl::Path& p : grown) p = simplifyRing(p, layout.wallTolerance);
    cl::SimplifyPolygons(grown, cl::pftNonZero);

    cl::Paths keepOut = grown;
    if (!teeth.empty()) {
        cl::Paths near;
        {
            cl::ClipperOffset o(2.0, kArcTolerance);
            o.AddPaths(merged, cl::jtRound, cl::etClosedPolygon);
            o.Execute(near, kMinOffRoad + kToothClearance);
        }
        cl::Clipper cut;
        cut.AddPaths(grown, cl::ptSubject, true);
        cut.AddPaths(teeth, cl::ptClip, true);
        cut.Execute(cl::ctDifference, keepOut, cl::pftNonZero, cl::pftNonZero);
        cl::Clipper keep;
        keep.AddPaths(keepOut, cl::ptSubject, true);
        keep.AddPaths(near, cl::ptClip, true);
        keep.Execute(cl::ctUnion, keepOut, cl::pftNonZero, cl::pftNonZero);
    }
    for (const WallPin& pin : layout.wallPins) keepOut.push_back(toPath(positive(pin.polygon)));
    cl::Paths region;
    {
        cl::Clipper c;
        c.AddPath(toPath(positive(layout.bounds)), cl::ptSubject, true);
        c.AddPaths(keepOut, cl::ptClip, true);
        c.Execute(cl::ctDifference, region, cl::pftNonZero, cl::pftNonZero);
    }
    // Open the ring round the circuit with a vertical cut, so no part keeps a hole.
    Box b = boxOf(layout.bounds);
    auto half = [&](double x0, double x1) {
        cl::Paths out;
        cl::Clipper c;
        c.AddPaths(region, cl::ptSubject, true);
        c.AddPath(toPath(Ring{{x0, b.y0 - 10}, {x1, b.y0 - 10}, {x1, b.y1 + 10}, {x0, b.y1 + 10}}),
                  cl::ptClip, true);
        c.Execute(cl::ctIntersection, out, cl::pftNonZero, cl::pftNonZero);
        return out;
    };
    cl::Paths parts = half(b.x0 - 10, layout.wallCut);
    for (cl::Path& p : half(layout.wallCut, b.x1 + 10)) parts.push_back(p);
    cl::CleanPolygons(parts, 1.0);

    std::vector<Ring> walls;
    for (const cl::Path& p : parts) {
        if (p.size() < 3) continue;
        if (!cl::Orientation(p)) {
            char buf[160];
            std::snprintf(buf, sizeof buf,
                          "the walls keep a hole near (%lld, %lld): move wall_cut across it",
                          static_cast<long long>(p[0].X), static_cast<long long>(p[0].Y));
            error = buf;
            return std::nullopt;
        }
        auto pieces = convexPieces(positive(toRing(p)), kMaxVertices, error);
        if (!pieces) return std::nullopt;
        for (Ring& r : *pieces)
            if (r.size() >= 3) walls.push_back(positive(r));
    }
    for (const WallPin& pin : layout.wallPins) {
        size_t at = static_cast<size_t>(std::clamp(pin.index - 1, 0, int(walls.size())));
        walls.insert(walls.begin() + static_cast<long>(at), pin.polygon);
    }
    return walls;
}

// The teeth that take the gates' short ends into the walls `walls` (built without teeth).
cl::Paths gateTeeth(const std::vector<Ring>& gates, const std::vector<Ring>& walls) {
    const WallArea area(walls);
    cl::Paths teeth;
    for (const Ring& g : gates)
        for (const GateEnd& e : gateEnds(g, area)) {
            if (e.reach >= kGateEndInWalls) continue;
            // Out along the gate until the end would stand deep in the walls; in a wall too thin
            // for that, only as far as it gets deepest.
            const double search = std::max(0.0, -e.reach) + 2 * kGateEndInWalls + kToothPatience;
            double reach = 0, best = -1e18;
            for (double t = 0; t <= search && t <= reach + kToothPatience; t += kToothStep) {
                double depth = std::min(area.depth(e.a + e.out * t), area.depth(e.b + e.out * t));
                if (depth > best + 1e-9) best = depth, reach = t;
                if (depth >= kGateEndInWalls) break;
            }
            if (reach == 0) continue;  // the end stands beside the wall, not short of it
            Vec side = unit(e.b - e.a) * kToothWing, in = e.out * kGateEndInWalls;
            teeth.push_back(
                toPath(positive({e.a - in - side, e.b - in + side, e.b + e.out * reach + side,
                                 e.a + e.out * reach - side})));
        }
    return teeth;
}

}  // namespace

std::optional<std::vector<Ring>> buildWalls(const Layout& layout, const std::vector<Ring>& road,
                                            const std::vector<Ring>& gates, std::string& error) {
    auto plain = wallsAround(layout, road, {}, error);
    if (!plain || gates.empty()) return plain;
    cl::Paths teeth = gateTeeth(gates, *plain);
    if (teeth.empty()) return plain;
    return wallsAround(layout, road, teeth, error);
}

}  // namespace trackgen
