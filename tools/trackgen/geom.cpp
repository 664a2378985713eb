/*
 * Measures, tests, clips and rotates points and rings, with no shared state. The sign of turn
 * tells on which side of an edge a point lies, and it is compared with zero exactly, without a
 * tolerance. The inside test and the clip take turn at or above zero as the inner side, so the
 * ring they test against must be convex and positive. Overlap and distance between two rings build
 * on the clip.
 */
#include "geom.h"

#include <algorithm>

namespace trackgen {

// Twice the signed area: the square (0,0), (2,0), (2,2), (0,2) sums to 8 for an area of 4.
double shoelace(const Ring& r) {
    double s = 0;
    for (size_t i = 0; i < r.size(); ++i) s += cross(r[i], r[(i + 1) % r.size()]);
    return s;
}

Ring positive(Ring r) {
    if (shoelace(r) < 0) std::reverse(r.begin(), r.end());
    return r;
}

bool isConvex(const Ring& r, bool strict) {
    if (r.size() < 3) return false;
    int sign = 0;
    for (size_t i = 0; i < r.size(); ++i) {
        double t = turn(r[i], r[(i + 1) % r.size()], r[(i + 2) % r.size()]);
        if (t == 0) {
            if (strict) return false;
            continue;
        }
        int s = t > 0 ? 1 : -1;
        if (sign != 0 && s != sign) return false;
        sign = s;
    }
    // Still 0 when every vertex was flat, so a ring without area is not convex.
    return sign != 0;
}

Ring dropCollinear(const Ring& in) {
    Ring r;
    for (Vec p : in)
        if (r.empty() || !(r.back() == p)) r.push_back(p);
    while (r.size() > 1 && r.front() == r.back()) r.pop_back();
    bool changed = true;
    while (changed && r.size() >= 3) {
        changed = false;
        for (size_t i = 0; i < r.size() && r.size() >= 3; ++i) {
            size_t a = (i + r.size() - 1) % r.size(), c = (i + 1) % r.size();
            if (turn(r[a], r[i], r[c]) == 0) {
                r.erase(r.begin() + static_cast<long>(i));
                changed = true;
                // The scan starts again because a removal gives both neighbours a new turn.
                break;
            }
        }
    }
    return r;
}

double distanceToSegment(Vec p, Vec a, Vec b) {
    Vec ab = b - a;
    double l2 = dot(ab, ab);
    double t = l2 > 0 ? std::clamp(dot(p - a, ab) / l2, 0.0, 1.0) : 0.0;
    return length(p - (a + ab * t));
}

bool insideConvex(Vec p, const Ring& r) {
    for (size_t i = 0; i < r.size(); ++i)
        if (turn(r[i], r[(i + 1) % r.size()], p) < 0) return false;
    return true;
}

double distanceToConvex(Vec p, const Ring& r) {
    if (insideConvex(p, r)) return 0;
    double d = 1e18;
    for (size_t i = 0; i < r.size(); ++i)
        d = std::min(d, distanceToSegment(p, r[i], r[(i + 1) % r.size()]));
    return d;
}

Ring clipConvex(const Ring& subject, const Ring& clip) {
    Ring out = subject;
    for (size_t i = 0; i < clip.size() && !out.empty(); ++i) {
        Vec a = clip[i], b = clip[(i + 1) % clip.size()];
        Ring in = out;
        out.clear();
        for (size_t j = 0; j < in.size(); ++j) {
            Vec p = in[j], q = in[(j + 1) % in.size()];
            double sp = turn(a, b, p), sq = turn(a, b, q);
            if (sp >= 0) out.push_back(p);
            // The signs differ, so sp - sq is never 0. With sp = 3 and sq = -1 the crossing lies
            // 3/4 of the way from p to q.
            if ((sp >= 0) != (sq >= 0)) out.push_back(p + (q - p) * (sp / (sp - sq)));
        }
    }
    return out;
}

double overlapArea(const Ring& a, const Ring& b) {
    Ring c = clipConvex(a, b);
    return c.size() < 3 ? 0 : std::fabs(shoelace(c)) / 2;
}

double convexDistance(const Ring& a, const Ring& b) {
    // Tested first because a ring wholly inside the other still has a positive distance between
    // the outlines.
    if (overlapArea(a, b) > 0) return 0;
    double d = 1e18;
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j) {
            // Two separate convex rings come closest at a vertex of one of them, so testing
            // vertices against edges both ways is enough.
            d = std::min(d, distanceToSegment(a[i], b[j], b[(j + 1) % b.size()]));
            d = std::min(d, distanceToSegment(b[j], a[i], a[(i + 1) % a.size()]));
        }
    return d;
}

Vec rotate(Vec p, double degrees) {
    double a = degrees * kPi / 180, c = std::cos(a), s = std::sin(a);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

Ring rotatedRect(Vec c, double width, double height, double degrees) {
    Ring r;
    for (Vec corner : {Vec{-width / 2, -height / 2}, Vec{width / 2, -height / 2},
                       Vec{width / 2, height / 2}, Vec{-width / 2, height / 2}})
        r.push_back(c + rotate(corner, degrees));
    return positive(r);
}

Box boxOf(const Ring& r) {
    // An empty ring leaves the box inverted, with x0 above x1.
    Box b;
    for (Vec p : r) b.add(p);
    return b;
}

}  // namespace trackgen
