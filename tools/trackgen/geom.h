// Plane geometry for track design: points, rings (closed polygons as vertex lists) and the few
// exact operations the generator and its checks need. Coordinates are world units, y downward.
// A ring is "positive" when its shoelace sum (x_i * y_{i+1} - x_{i+1} * y_i) is above zero,
// which is clockwise on the screen: the orientation the game's data uses.
#pragma once

#include <cmath>
#include <vector>

namespace trackgen {

constexpr double kPi = 3.14159265358979323846;

struct Vec {
    double x = 0, y = 0;
    Vec operator+(Vec o) const { return {x + o.x, y + o.y}; }
    Vec operator-(Vec o) const { return {x - o.x, y - o.y}; }
    Vec operator*(double k) const { return {x * k, y * k}; }
    bool operator==(const Vec&) const = default;
};

inline double dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y;
}
inline double cross(Vec a, Vec b) {
    return a.x * b.y - a.y * b.x;
}
inline double length(Vec a) {
    return std::hypot(a.x, a.y);
}
inline Vec unit(Vec a) {
    double l = length(a);
    return l > 0 ? a * (1 / l) : Vec{};
}
// The driver's right and left of a heading, on a y-down screen.
inline Vec rightOf(Vec d) {
    return {-d.y, d.x};
}
inline Vec leftOf(Vec d) {
    return {d.y, -d.x};
}
// Turn at b going a -> b -> c: above zero turns clockwise on the screen.
inline double turn(Vec a, Vec b, Vec c) {
    return cross(b - a, c - b);
}

using Ring = std::vector<Vec>;

double shoelace(const Ring& r);
// Reverses a ring whose shoelace sum is negative.
Ring positive(Ring r);
// Convex with one turning direction; collinear vertices allowed unless `strict`.
bool isConvex(const Ring& r, bool strict = false);
// Drops repeated and collinear vertices (exact for whole-number and half coordinates).
Ring dropCollinear(const Ring& r);
double distanceToSegment(Vec p, Vec a, Vec b);
// Distance from p to a convex positive ring; 0 inside or on it.
double distanceToConvex(Vec p, const Ring& r);
bool insideConvex(Vec p, const Ring& r);
// The part of `subject` inside the convex positive ring `clip` (Sutherland-Hodgman).
Ring clipConvex(const Ring& subject, const Ring& clip);
double overlapArea(const Ring& a, const Ring& b);
double convexDistance(const Ring& a, const Ring& b);
// A rectangle of the given size centred at c, rotated by `degrees` clockwise on the screen.
Ring rotatedRect(Vec c, double width, double height, double degrees);
Vec rotate(Vec p, double degrees);

struct Box {
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    void add(Vec p) {
        x0 = std::fmin(x0, p.x), y0 = std::fmin(y0, p.y);
        x1 = std::fmax(x1, p.x), y1 = std::fmax(y1, p.y);
    }
};
Box boxOf(const Ring& r);

}  // namespace trackgen
