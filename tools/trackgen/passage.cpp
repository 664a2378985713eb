#include "passage.h"

#include <algorithm>
#include <cstdint>
#include <deque>

#include "raceworld.h"

namespace trackgen {

namespace {

constexpr double kCell = 1;
// Half a cell's diagonal: a cell lies wholly in an area when its centre lies this deep in it.
const double kHalfDiagonal = kCell * std::sqrt(0.5);
// Seeds on the centre line this far before and after a gate, or farther if still blocked.
constexpr double kSeedFrom = 20, kSeedTo = 300, kSeedStep = 5;

bool boxesMeet(const Box& a, const Box& b, double grow) {
    return a.x0 - grow <= b.x1 && b.x0 - grow <= a.x1 && a.y0 - grow <= b.y1 && b.y0 - grow <= a.y1;
}

// The parameter range of a -> b inside the closed convex positive ring r; empty when t0 > t1.
void clipSegment(Vec a, Vec b, const Ring& r, double& t0, double& t1) {
    t0 = 0, t1 = 1;
    for (size_t i = 0; i < r.size() && t0 <= t1; ++i) {
        Vec e = r[(i + 1) % r.size()] - r[i];
        // Inside where cross(e, p - r[i]) >= 0; a little slack keeps shared edges inside.
        double f0 = cross(e, a - r[i]), df = cross(e, b - a), slack = 1e-9 * length(e);
        if (std::fabs(df) < 1e-12) {
            if (f0 < -slack) t0 = 2;
            continue;
        }
        double t = (-slack - f0) / df;
        if (df > 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
}

}  // namespace

WallArea::WallArea(const std::vector<Ring>& walls) : walls_(walls) {
    for (const Ring& r : walls_) boxes_.push_back(boxOf(r));
    for (size_t i = 0; i < walls_.size(); ++i) {
        const Ring& r = walls_[i];
        for (size_t k = 0; k < r.size(); ++k) {
            Vec a = r[k], b = r[(k + 1) % r.size()];
            Box eb = boxOf({a, b});
            Vec out = unit(leftOf(b - a)) * 1e-4;  // positive rings: the outside is on the left
            std::vector<std::pair<double, double>> covered;
            for (size_t j = 0; j < walls_.size(); ++j) {
                if (j == i || !boxesMeet(eb, boxes_[j], 1e-6)) continue;
                double t0, t1;
                clipSegment(a, b, walls_[j], t0, t1);
                if (t1 - t0 <= 1e-9) continue;
                Vec mid = a + (b - a) * ((t0 + t1) / 2);
                if (insideConvex(mid + out, walls_[j])) covered.push_back({t0, t1});
            }
            std::sort(covered.begin(), covered.end());
            double from = 0;
            for (auto [t0, t1] : covered) {
                if (t0 > from + 1e-9) outline_.push_back({a + (b - a) * from, a + (b - a) * t0});
                from = std::max(from, t1);
            }
            if (from < 1 - 1e-9) outline_.push_back({a + (b - a) * from, b});
        }
    }
}

bool WallArea::inside(Vec p) const {
    for (size_t j = 0; j < walls_.size(); ++j)
        if (boxesMeet(boxes_[j], Box{p.x, p.y, p.x, p.y}, 0) && insideConvex(p, walls_[j]))
            return true;
    return false;
}

double WallArea::depth(Vec p) const {
    double d = 1e18;
    if (inside(p)) {
        for (const Edge& e : outline_) d = std::min(d, distanceToSegment(p, e.a, e.b));
        return d;
    }
    for (const Ring& r : walls_) d = std::min(d, distanceToConvex(p, r));
    return -d;
}

std::vector<GateEnd> gateEnds(const Ring& gate, const WallArea& walls) {
    if (gate.size() != 4) return {};
    double e[4];
    for (size_t i = 0; i < 4; ++i) e[i] = length(gate[(i + 1) % 4] - gate[i]);
    size_t first = e[0] + e[2] >= e[1] + e[3] ? 1 : 0;  // the ends are the shorter pair
    std::vector<GateEnd> out;
    for (size_t i : {first, first + 2}) {
        Vec a = gate[i], b = gate[(i + 1) % 4];
        Vec otherEnd = (gate[(i + 2) % 4] + gate[(i + 3) % 4]) * 0.5;
        GateEnd end{.reach = std::min(walls.depth(a), walls.depth(b)),
                    .a = a,
                    .b = b,
                    .out = unit((a + b) * 0.5 - otherEnd)};
        double t0, t1;
        bool meets = false;
        for (const Ring& w : walls.polygons()) {
            clipSegment(a, b, w, t0, t1);
            meets = meets || t1 >= t0;
        }
        end.gap = 1e18;
        if (meets)
            end.gap = 0;
        else
            for (const Ring& w : walls.polygons())
                end.gap = std::min(end.gap, convexDistance({a, b}, w));
        out.push_back(end);
    }
    return out;
}

std::vector<bool> gatesOpen(const WallArea& walls, const std::vector<Ring>& gates,
                            const Centreline& line, const Box& area) {
    const int w = static_cast<int>(std::ceil((area.x1 - area.x0) / kCell));
    const int h = static_cast<int>(std::ceil((area.y1 - area.y0) / kCell));
    auto centre = [&](int x, int y) {
        return Vec{area.x0 + (x + 0.5) * kCell, area.y0 + (y + 0.5) * kCell};
    };
    auto column = [&](double x) { return static_cast<int>(std::floor((x - area.x0) / kCell)); };
    auto row = [&](double y) { return static_cast<int>(std::floor((y - area.y0) / kCell)); };
    std::vector<uint8_t> blocked(size_t(w) * size_t(h), 0);

    // Cells whose centres lie in a wall polygon, by rows (the polygons are convex) ...
    for (const Ring& r : walls.polygons()) {
        Box b = boxOf(r);
        for (int y = std::max(0, row(b.y0)); y <= std::min(h - 1, row(b.y1)); ++y) {
            double cy = centre(0, y).y, lo = 1e18, hi = -1e18;
            for (size_t k = 0; k < r.size(); ++k) {
                Vec p = r[k], q = r[(k + 1) % r.size()];
                if ((p.y - cy) * (q.y - cy) > 0 || p.y == q.y) {
                    if (p.y == cy) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
                    continue;
                }
                double x = p.x + (q.x - p.x) * (cy - p.y) / (q.y - p.y);
                lo = std::min(lo, x), hi = std::max(hi, x);
            }
            if (lo > hi) continue;  // the row only grazes the polygon
            for (int x = std::max(0, column(lo)); x <= std::min(w - 1, column(hi)); ++x)
                if (insideConvex(centre(x, y), r)) blocked[size_t(y) * size_t(w) + size_t(x)] = 1;
        }
    }
    // ... less those that reach out of the walls' area ...
    for (const WallArea::Edge& e : walls.outline()) {
        Box b = boxOf({e.a, e.b});
        for (int y = std::max(0, row(b.y0 - kHalfDiagonal));
             y <= std::min(h - 1, row(b.y1 + kHalfDiagonal)); ++y)
            for (int x = std::max(0, column(b.x0 - kHalfDiagonal));
                 x <= std::min(w - 1, column(b.x1 + kHalfDiagonal)); ++x)
                if (distanceToSegment(centre(x, y), e.a, e.b) <= kHalfDiagonal)
                    blocked[size_t(y) * size_t(w) + size_t(x)] = 0;
    }
    // ... and the cells wholly within a gate's reach.
    const double reach = kBoxReachPastStrip - kHalfDiagonal;
    for (const Ring& g : gates) {
        Box b = boxOf(g);
        for (int y = std::max(0, row(b.y0 - reach)); y <= std::min(h - 1, row(b.y1 + reach)); ++y)
            for (int x = std::max(0, column(b.x0 - reach));
                 x <= std::min(w - 1, column(b.x1 + reach)); ++x)
                if (distanceToConvex(centre(x, y), g) < reach)
                    blocked[size_t(y) * size_t(w) + size_t(x)] = 1;
    }

    // Pieces of open ground, joined across cell corners as well as edges.
    std::vector<int> piece(blocked.size(), 0);
    int pieces = 0;
    std::deque<size_t> todo;
    for (size_t start = 0; start < blocked.size(); ++start) {
        if (blocked[start] || piece[start]) continue;
        piece[start] = ++pieces;
        todo.push_back(start);
        while (!todo.empty()) {
            size_t c = todo.front();
            todo.pop_front();
            int cx = int(c % size_t(w)), cy = int(c / size_t(w));
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    int nx = cx + dx, ny = cy + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    size_t n = size_t(ny) * size_t(w) + size_t(nx);
                    if (!blocked[n] && !piece[n]) piece[n] = pieces, todo.push_back(n);
                }
        }
    }
    auto pieceAt = [&](Vec p) {
        int x = column(p.x), y = row(p.y);
        if (x < 0 || y < 0 || x >= w || y >= h) return 0;
        return piece[size_t(y) * size_t(w) + size_t(x)];
    };
    // The first open cell on the centre line going away from the gate on one side.
    auto seed = [&](double s, double side) {
        for (double d = kSeedFrom; d <= kSeedTo; d += kSeedStep) {
            double at = std::fmod(s + side * d + line.length(), line.length());
            if (int p = pieceAt(line.point(at))) return p;
        }
        return 0;
    };
    std::vector<bool> open;
    for (const Ring& g : gates) {
        Vec c;
        for (Vec p : g) c = c + p * (1.0 / double(g.size()));
        double s = line.project(c);
        int before = seed(s, -1), after = seed(s, 1);
        // Without open road on both sides nothing shows the gate closes the way.
        open.push_back(before == 0 || after == 0 || before == after);
    }
    return open;
}

}  // namespace trackgen
