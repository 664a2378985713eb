/*
 * Turns a closed polygon of corners into a loop of straights and arcs, then answers questions
 * about it by distance along the loop. build lays the segments end to end, each with the running
 * distance s0 at which it starts. point, heading and width go through at, which finds the segment
 * by binary search, so segments_ must stay sorted by s0. project goes the other way, from a place
 * to a distance, by sampling point.
 */
#include "centreline.h"

#include <algorithm>
#include <cstdio>

namespace trackgen {

std::optional<Centreline> Centreline::build(const std::vector<Corner>& corners,
                                            std::string& error) {
    const size_t n = corners.size();
    if (corners[0].radius != 0) {
        error = "the first corner is the start point and must have radius 0";
        return std::nullopt;
    }
    struct Round {
        Vec a, b, centre;
        double theta = 0, t = 0;
    };
    std::vector<Round> rounds(n);
    for (size_t i = 0; i < n; ++i) {
        Vec p = corners[i].at, prev = corners[(i + n - 1) % n].at, next = corners[(i + 1) % n].at;
        Vec din = unit(p - prev), dout = unit(next - p);
        Round& r = rounds[i];
        r.theta = std::atan2(cross(din, dout), dot(din, dout));
        // The arc meets both sides at this distance from the corner: a 90 degree turn of radius
        // 100 gives 100 * tan 45 = 100. Radius 0 gives 0, which leaves a and b on the corner
        // itself.
        r.t = corners[i].radius * std::tan(std::fabs(r.theta) / 2);
        r.a = p - din * r.t;
        r.b = p + dout * r.t;
        Vec side = r.theta > 0 ? rightOf(din) : leftOf(din);
        r.centre = r.a + side * corners[i].radius;
    }
    Centreline c;
    double s = 0;
    for (size_t i = 0; i < n; ++i) {
        const Round& r = rounds[i];
        const Corner& k = corners[i];
        if (k.radius > 0 && std::fabs(r.theta) > 1e-12) {
            Segment arc{.arc = true, .a = r.a, .b = r.b, .centre = r.centre, .radius = k.radius};
            arc.phi0 = std::atan2(r.a.y - r.centre.y, r.a.x - r.centre.x);
            arc.sweep = r.theta;
            arc.len = k.radius * std::fabs(r.theta);
            arc.s0 = s;
            arc.w0 = arc.w1 = k.width;
            arc.corner = static_cast<int>(i);
            c.segments_.push_back(arc);
            s += arc.len;
        }
        const Round& q = rounds[(i + 1) % n];
        // What both arcs leave of the side: 300 with 100 and 150 taken leaves 50, while 100 and
        // 250 would give -50 and fail. A hair below zero is taken as rounding.
        double gap = trackgen::length(corners[(i + 1) % n].at - k.at) - r.t - q.t;
        if (gap < -1e-6) {
            char buf[200];
            std::snprintf(buf, sizeof buf,
                          "corners %zu and %zu: their radii need %.1f more units of straight",
                          i + 1, (i + 1) % n + 1, -gap);
            error = buf;
            return std::nullopt;
        }
        if (gap > 1e-9) {
            Segment line{.a = r.b, .b = q.a, .s0 = s, .len = trackgen::length(q.a - r.b)};
            line.w0 = k.width;
            line.w1 = corners[(i + 1) % n].width;
            c.segments_.push_back(line);
            s += line.len;
        }
    }
    c.length_ = s;
    return c;
}

// Changes the caller's s from a distance along the loop to an offset inside the returned segment.
// fmod keeps the sign, so on a loop of 5000 an s of -10 becomes 4990.
const Segment& Centreline::at(double& s) const {
    s = std::fmod(s, length_);
    if (s < 0) s += length_;
    auto it = std::upper_bound(segments_.begin(), segments_.end(), s,
                               [](double v, const Segment& g) { return v < g.s0; });
    const Segment& g = *(it == segments_.begin() ? it : it - 1);
    s -= g.s0;
    return g;
}

Vec Centreline::point(double s) const {
    const Segment& g = at(s);
    if (!g.arc) return g.a + unit(g.b - g.a) * s;
    double phi = g.phi0 + g.sweep * (s / g.len);
    return g.centre + Vec{std::cos(phi), std::sin(phi)} * g.radius;
}

Vec Centreline::heading(double s) const {
    const Segment& g = at(s);
    if (!g.arc) return unit(g.b - g.a);
    double phi = g.phi0 + g.sweep * (s / g.len);
    Vec radial{std::cos(phi), std::sin(phi)};
    return g.sweep > 0 ? rightOf(radial) : rightOf(radial) * -1;
}

double Centreline::width(double s) const {
    const Segment& g = at(s);
    return g.len > 0 ? g.w0 + (g.w1 - g.w0) * (s / g.len) : g.w0;
}

double Centreline::project(Vec p) const {
    // Coarse scan, then refine: the line is smooth, so the nearest sample's neighbourhood holds
    // the nearest point.
    const double step = 2;
    double best = 0, bestD = 1e18;
    for (double s = 0; s < length_; s += step) {
        double d = trackgen::length(point(s) - p);
        if (d < bestD) bestD = d, best = s;
    }
    // Each round probes both sides of the best it started with, then halves h. Probes may pass
    // either end of the loop, which point wraps, so best needs wrapping afterwards.
    for (double h = step; h > 1e-4; h /= 2)
        for (double s : {best - h, best + h}) {
            double d = trackgen::length(point(s) - p);
            if (d < bestD) bestD = d, best = s;
        }
    best = std::fmod(best, length_);
    return best < 0 ? best + length_ : best;
}

}  // namespace trackgen
