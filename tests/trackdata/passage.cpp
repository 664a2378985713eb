/*
 * Decides for each gate whether a point can get past it, by painting the ground inside the walls'
 * bounds as unit cells. Cells inside a wall are blocked, cells near the walls' outline are cleared
 * again, and cells close to a gate are blocked last, so that the clearing cannot reopen them. A
 * flood fill then numbers the connected open pieces, and a gate counts as open when the centre
 * line before and after it lies in the same piece.
 */
#include "passage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>

namespace brimble::trackdata::test {

namespace {

// No point of a unit cell is farther than this, about 0.7071, from the cell's centre.
const double kHalfDiagonal = std::sqrt(0.5);  // of a unit cell

// Projects p onto the line and clamps t to 0..1, so beyond an end the distance is to that end.
// With a equal to b, t stays 0 and the result is the distance to a.
double segmentDistance(Pt p, Pt a, Pt b) {
    double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0;
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

struct Segment {
    Pt a, b;
};

// The edges of the walls' union: each polygon edge less the stretches another wall polygon
// lies against on its outer side (the polygons share edges, and a seam is no edge).
std::vector<Segment> outline(const std::vector<Poly>& walls) {
    std::vector<Segment> out;
    for (size_t i = 0; i < walls.size(); ++i)
        for (size_t k = 0; k < walls[i].size(); ++k) {
            Pt a = walls[i][k], b = walls[i][(k + 1) % walls[i].size()];
            double ex = b.x - a.x, ey = b.y - a.y, el = std::hypot(ex, ey);
            // With y down, a top edge running right (1, 0) gives (0, -1e-4), a tiny step up and
            // out of the polygon.
            Pt outward{ey / el * 1e-4, -ex / el * 1e-4};  // clockwise rings: outside on the left
            std::vector<std::pair<double, double>> covered;
            for (size_t j = 0; j < walls.size(); ++j) {
                if (j == i) continue;
                double t0 = 0, t1 = 1;
                const Poly& w = walls[j];
                for (size_t m = 0; m < w.size() && t0 <= t1; ++m) {
                    Pt p = w[m], q = w[(m + 1) % w.size()];
                    double fx = q.x - p.x, fy = q.y - p.y;
                    // The cross product along the edge is f0 + t * df, and a point is inside w
                    // where it is at least -slack. A rising value bounds t from below, a falling
                    // one from above; a parallel edge lying outside sets t0 to 2, which empties
                    // the range and ends the loop. The slack keeps an edge lying exactly on w's
                    // border.
                    double f0 = fx * (a.y - p.y) - fy * (a.x - p.x);
                    double df = fx * ey - fy * ex, slack = 1e-9 * std::hypot(fx, fy);
                    if (std::fabs(df) < 1e-12) {
                        if (f0 < -slack) t0 = 2;
                    } else if (df > 0) {
                        t0 = std::max(t0, (-slack - f0) / df);
                    } else {
                        t1 = std::min(t1, (-slack - f0) / df);
                    }
                }
                if (t1 - t0 <= 1e-9) continue;
                // Lying along w is not enough: the midpoint, moved outward, must fall in w. If w
                // is only on the inner side, the stretch is still outline.
                double t = (t0 + t1) / 2;
                if (inside({a.x + ex * t + outward.x, a.y + ey * t + outward.y}, w))
                    covered.push_back({t0, t1});
            }
            std::sort(covered.begin(), covered.end());
            double from = 0;
            auto at = [&](double t) { return Pt{a.x + ex * t, a.y + ey * t}; };
            // The stretches are sorted by start, so one pass finds the gaps. Stretches 0 to 0.3
            // and 0.2 to 0.6 leave only 0.6 to 1.
            for (auto [t0, t1] : covered) {
                if (t0 > from + 1e-9) out.push_back({at(from), at(t0)});
                from = std::max(from, t1);
            }
            if (from < 1 - 1e-9) out.push_back({at(from), b});
        }
    return out;
}

}  // namespace

std::vector<bool> gatesDrivenRound(const std::vector<Poly>& walls, const std::vector<Poly>& gates,
                                   const std::vector<Pt>& centre) {
    Bounds area = bounds(walls);
    const int w = int(std::ceil(area.x1 - area.x0)), h = int(std::ceil(area.y1 - area.y0));
    auto cell = [&](int x, int y) { return Pt{area.x0 + x + 0.5, area.y0 + y + 0.5}; };
    auto index = [&](int x, int y) { return size_t(y) * size_t(w) + size_t(x); };
    // Visits the cells whose centres lie within `grow` of the box b.
    auto around = [&](const Bounds& b, double grow, auto&& visit) {
        int x0 = std::max(0, int(std::floor(b.x0 - grow - area.x0)));
        int x1 = std::min(w - 1, int(std::floor(b.x1 + grow - area.x0)));
        int y0 = std::max(0, int(std::floor(b.y0 - grow - area.y0)));
        int y1 = std::min(h - 1, int(std::floor(b.y1 + grow - area.y0)));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) visit(x, y);
    };
    std::vector<uint8_t> blocked(size_t(w) * size_t(h), 0);
    for (const Poly& p : walls)
        around(bounds(p), 0, [&](int x, int y) {
            if (inside(cell(x, y), p)) blocked[index(x, y)] = 1;
        });
    // A cell near the outline may be partly outside the walls, so it is opened. Only the outline
    // will do here: clearing along seams too would cut false lanes through solid wall.
    for (const Segment& s : outline(walls))
        around(bounds(Poly{s.a, s.b}), kHalfDiagonal, [&](int x, int y) {
            if (segmentDistance(cell(x, y), s.a, s.b) <= kHalfDiagonal) blocked[index(x, y)] = 0;
        });
    // 7 less 0.7071 is about 6.293: a cell whose centre is nearer than that lies wholly within 7
    // of the gate.
    const double reach = kBoxReachPastStrip - kHalfDiagonal;
    for (const Poly& g : gates)
        around(bounds(g), reach, [&](int x, int y) {
            if (distance(cell(x, y), g) < reach) blocked[index(x, y)] = 1;
        });

    std::vector<int> piece(blocked.size(), 0);
    int pieces = 0;
    std::deque<std::pair<int, int>> todo;
    for (int y0 = 0; y0 < h; ++y0)
        for (int x0 = 0; x0 < w; ++x0) {
            if (blocked[index(x0, y0)] || piece[index(x0, y0)]) continue;
            // Pieces count from 1, leaving 0 for blocked cells. Marking a cell as it is queued
            // keeps it from being queued twice.
            piece[index(x0, y0)] = ++pieces;
            todo.push_back({x0, y0});
            while (!todo.empty()) {
                auto [x, y] = todo.front();
                todo.pop_front();
                // Diagonal steps count as connected, which errs towards calling a gate open.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                        size_t n = index(nx, ny);
                        if (!blocked[n] && !piece[n]) piece[n] = pieces, todo.push_back({nx, ny});
                    }
            }
        }
    auto pieceAt = [&](Pt p) {
        int x = int(std::floor(p.x - area.x0)), y = int(std::floor(p.y - area.y0));
        return x < 0 || y < 0 || x >= w || y >= h ? 0 : piece[index(x, y)];
    };

    std::vector<bool> open;
    const int n = int(centre.size());
    for (const Poly& g : gates) {
        Pt c;
        for (Pt v : g) c.x += v.x / double(g.size()), c.y += v.y / double(g.size());
        int at = 0;
        for (int i = 1; i < n; ++i)
            if (std::hypot(centre[size_t(i)].x - c.x, centre[size_t(i)].y - c.y) <
                std::hypot(centre[size_t(at)].x - c.x, centre[size_t(at)].y - c.y))
                at = i;
        // The first open cells on the centre line going away from the gate on either side.
        auto side = [&](int step) {
            // The double modulo wraps negative indices: with n 100, -2 becomes 98. Samples in
            // blocked cells give 0 and are passed over.
            for (int k = 1; k < n / 2; ++k)
                if (int p = pieceAt(centre[size_t(((at + step * k) % n + n) % n)])) return p;
            return 0;
        };
        int before = side(-1), after = side(1);
        // A side with no open cell at all is reported as open, so an unusable centre line cannot
        // pass for a sealed gate.
        open.push_back(before == 0 || after == 0 || before == after);
    }
    return open;
}

}  // namespace brimble::trackdata::test
