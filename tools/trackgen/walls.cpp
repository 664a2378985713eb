#include "walls.h"

#include <algorithm>
#include <clipper.hpp>
#include <cstdio>

#include "decompose.h"

namespace trackgen {

namespace {

namespace cl = ClipperLib;

constexpr double kArcTolerance = 0.25;
constexpr size_t kMaxVertices = 8;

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

}  // namespace

std::optional<std::vector<Ring>> buildWalls(const Layout& layout, const std::vector<Ring>& road,
                                            std::string& error) {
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

}  // namespace trackgen
