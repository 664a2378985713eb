/*
 * Cuts a ring into triangles, then glues neighbours back together into larger convex pieces.
 * convexPieces cleans the ring, hands it to triangulate and merges the result pass by pass until a
 * pass changes nothing. Neighbours are recognised by a shared edge that one piece walks from u to
 * v and the other from v to u. These edges are compared exactly, so vertices must be copied and
 * never recomputed.
 */
#include "decompose.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace trackgen {

namespace {

// Points on the border count as inside, so a vertex that merely touches a candidate ear also
// blocks it. The corners must come in positive order.
bool inTriangle(Vec p, Vec a, Vec b, Vec c) {
    return turn(a, b, p) >= 0 && turn(b, c, p) >= 0 && turn(c, a, p) >= 0;
}

// In radians, at most pi / 3, which an equilateral triangle reaches.
double smallestAngle(Vec a, Vec b, Vec c) {
    auto angle = [](Vec p, Vec q, Vec r) {
        Vec u = q - p, v = r - p;
        return std::atan2(std::fabs(cross(u, v)), dot(u, v));
    };
    return std::min({angle(a, b, c), angle(b, c, a), angle(c, a, b)});
}

std::optional<std::vector<Ring>> triangulate(const Ring& ring, std::string& error) {
    std::vector<Vec> v = ring;
    std::vector<Ring> out;
    while (v.size() > 3) {
        const size_t n = v.size();
        long best = -1;
        double bestQ = -1;
        bool removedFlat = false;
        for (size_t i = 0; i < n; ++i) {
            Vec a = v[(i + n - 1) % n], b = v[i], c = v[(i + 1) % n];
            double t = turn(a, b, c);
            if (t == 0) {  // a flat or spiked vertex encloses nothing
                v.erase(v.begin() + static_cast<long>(i));
                removedFlat = true;
                break;
            }
            if (t < 0) continue;
            bool ear = true;
            for (size_t j = 0; j < n && ear; ++j) {
                Vec p = v[j];
                if (p == a || p == b || p == c) continue;
                ear = !inTriangle(p, a, b, c);
            }
            if (!ear) continue;
            double q = smallestAngle(a, b, c);
            if (q > bestQ) bestQ = q, best = static_cast<long>(i);
        }
        // The ring has shrunk, so the search starts over; best may still be -1 here and would be
        // reported as an error.
        if (removedFlat) continue;
        // No vertex has a positive turn and a triangle free of other vertices. A square given in
        // negative order ends here too, as its turns are all below zero.
        if (best < 0) {
            char buf[160];
            std::snprintf(buf, sizeof buf, "a wall outline near (%.0f, %.0f) is not simple", v[0].x,
                          v[0].y);
            error = buf;
            return std::nullopt;
        }
        size_t i = static_cast<size_t>(best);
        out.push_back({v[(i + n - 1) % n], v[i], v[(i + 1) % n]});
        v.erase(v.begin() + best);
    }
    if (v.size() == 3 && turn(v[0], v[1], v[2]) > 0) out.push_back(v);
    return out;
}

using Edge = std::pair<std::pair<double, double>, std::pair<double, double>>;
Edge edgeKey(Vec a, Vec b) {
    return {{a.x, a.y}, {b.x, b.y}};
}

// P holds the edge u -> v, Q the edge v -> u: the ring of both without that edge.
Ring join(const Ring& p, const Ring& q, Vec u, Vec v) {
    // Both searches run until they find the edge, so it must be in both rings. With p = (u, v, a)
    // and q = (v, u, b) the result is v, a, u, b: 3 + 3 - 2 = 4 vertices.
    size_t i = 0, j = 0;
    while (!(p[i] == u && p[(i + 1) % p.size()] == v)) ++i;
    while (!(q[j] == v && q[(j + 1) % q.size()] == u)) ++j;
    Ring r;
    for (size_t k = 0; k < p.size(); ++k) r.push_back(p[(i + 1 + k) % p.size()]);  // v .. u
    for (size_t k = 2; k < q.size(); ++k)
        r.push_back(q[(j + k) % q.size()]);  // after u .. before v
    return r;
}

}  // namespace

std::optional<std::vector<Ring>> convexPieces(const Ring& ring, size_t maxVertices,
                                              std::string& error) {
    auto tris = triangulate(dropCollinear(ring), error);
    if (!tris) return std::nullopt;
    std::vector<Ring> pieces = *tris;
    std::vector<bool> alive(pieces.size(), true);
    bool changed = true;
    while (changed) {
        changed = false;
        std::map<Edge, size_t> owner;
        for (size_t i = 0; i < pieces.size(); ++i)
            if (alive[i])
                for (size_t k = 0; k < pieces[i].size(); ++k)
                    owner[edgeKey(pieces[i][k], pieces[i][(k + 1) % pieces[i].size()])] = i;
        struct Diagonal {
            size_t p, q;
            Vec u, v;
            double len;
        };
        std::vector<Diagonal> diagonals;
        for (const auto& [e, i] : owner) {
            Vec u{e.first.first, e.first.second}, v{e.second.first, e.second.second};
            auto twin = owner.find(edgeKey(v, u));
            // A diagonal is in owner once per direction; the index comparison keeps one of the
            // two.
            if (twin != owner.end() && i < twin->second)
                diagonals.push_back({i, twin->second, u, v, length(v - u)});
        }
        std::stable_sort(diagonals.begin(), diagonals.end(),
                         [](const Diagonal& a, const Diagonal& b) { return a.len > b.len; });
        std::vector<bool> touched(pieces.size(), false);
        for (const Diagonal& d : diagonals) {
            // A merge changes the ring at p and retires q, so owner no longer describes them;
            // their other diagonals wait for the next pass.
            if (touched[d.p] || touched[d.q]) continue;
            // Collinear vertices stay in the piece so its neighbours still find their shared
            // edges; they are dropped from the final pieces only.
            Ring full = join(pieces[d.p], pieces[d.q], d.u, d.v);
            Ring m = dropCollinear(full);
            // The cap applies without collinear vertices, so full may hold more than maxVertices.
            if (m.size() > maxVertices || !isConvex(m, true) || shoelace(m) <= 0) continue;
            pieces[d.p] = full;
            alive[d.q] = false;
            touched[d.p] = touched[d.q] = true;
            changed = true;
        }
    }
    std::vector<Ring> out;
    for (size_t i = 0; i < pieces.size(); ++i)
        if (alive[i]) out.push_back(dropCollinear(pieces[i]));
    return out;
}

}  // namespace trackgen
