#include "road.h"

#include <algorithm>
#include <cstdio>

namespace trackgen {

namespace {

constexpr double kDeg = kPi / 180;
// Generated sections this close to a pinned chord would make slivers: the pin replaces them.
constexpr double kPinClearance = 10;
constexpr size_t kMaxVertices = 8;

struct Station {
    double s = 0;
    Vec left, right;
    int pinAfter = -1;  // index of the road pin that fills the gap after this station
};

struct Extra {
    double s = 0;
    bool left = false;  // which edge the point lies on
};

double snap(double v, double grid, double offset) {
    return offset + grid * std::round((v - offset) / grid);
}

bool inCyclic(double s, double from, double to, double len) {
    double d = std::fmod(s - from + 2 * len, len), span = std::fmod(to - from + 2 * len, len);
    return d > 0 && d < span;
}

}  // namespace

std::optional<std::vector<Ring>> buildRoad(const Layout& layout, const Centreline& line,
                                           std::string& error) {
    const double len = line.length();
    auto snapped = [&](Vec v) {
        return Vec{snap(v.x, layout.roadGrid, layout.roadGridOffset),
                   snap(v.y, layout.roadGrid, layout.roadGridOffset)};
    };
    auto edge = [&](double s, bool left) {
        Vec p = line.point(s), h = line.heading(s);
        return snapped(p + (left ? leftOf(h) : rightOf(h)) * (line.width(s) / 2));
    };

    // Sections at every segment start and along each arc; extra points on the outside of arcs.
    std::vector<Station> stations;
    std::vector<Extra> extras;
    for (const Segment& g : line.segments()) {
        int n = 1, m = 1;
        if (g.arc) {
            double deg = std::fabs(g.sweep) / kDeg;
            n = std::max(1, static_cast<int>(std::ceil(deg / layout.arcStep - 1e-9)));
            m = std::max(1, static_cast<int>(std::ceil(deg / layout.outerStep - 1e-9)));
        }
        for (int k = 0; k < n; ++k) stations.push_back({.s = g.s0 + g.len * k / n});
        for (int k = 1; k < m; ++k) {
            double s = g.s0 + g.len * k / m;
            bool onStation = false;
            for (int j = 1; j < n; ++j) onStation |= std::fabs(s - (g.s0 + g.len * j / n)) < 1e-6;
            if (!onStation) extras.push_back({.s = s, .left = g.sweep > 0});
        }
    }
    for (Station& st : stations) st.left = edge(st.s, true), st.right = edge(st.s, false);

    for (size_t p = 0; p < layout.roadPins.size(); ++p) {
        const RoadPin& pin = layout.roadPins[p];
        double in = line.project((pin.entryLeft + pin.entryRight) * 0.5);
        double out = line.project((pin.exitLeft + pin.exitRight) * 0.5);
        auto covered = [&](double s) {
            return inCyclic(s, in - kPinClearance, out + kPinClearance, len);
        };
        std::erase_if(stations, [&](const Station& st) { return covered(st.s); });
        std::erase_if(extras, [&](const Extra& e) { return covered(e.s); });
        stations.push_back(
            {.s = in, .left = pin.entryLeft, .right = pin.entryRight, .pinAfter = int(p)});
        stations.push_back({.s = out, .left = pin.exitLeft, .right = pin.exitRight});
    }
    std::sort(stations.begin(), stations.end(),
              [](const Station& a, const Station& b) { return a.s < b.s; });
    std::sort(extras.begin(), extras.end(),
              [](const Extra& a, const Extra& b) { return a.s < b.s; });

    // Walk from the exit of the first pin (or from the start line) once round the loop.
    size_t first = 0;
    for (size_t i = 0; i < stations.size(); ++i)
        if (stations[(i + stations.size() - 1) % stations.size()].pinAfter == 0) first = i;
    std::rotate(stations.begin(), stations.begin() + static_cast<long>(first), stations.end());
    const size_t count = stations.size();

    auto gapExtras = [&](size_t k) {
        double a = stations[k].s, b = stations[(k + 1) % count].s;
        std::vector<Extra> out;
        for (const Extra& e : extras)
            if (inCyclic(e.s, a, b, len)) out.push_back(e);
        std::sort(out.begin(), out.end(), [&](const Extra& x, const Extra& y) {
            return std::fmod(x.s - a + len, len) < std::fmod(y.s - a + len, len);
        });
        return out;
    };
    // The strip from station a across `gaps` gaps, with the chosen extra points of each gap.
    auto strip = [&](size_t a, const std::vector<std::vector<Extra>>& chosen) {
        Ring left, right;
        for (size_t g = 0; g <= chosen.size(); ++g) {
            const Station& st = stations[(a + g) % count];
            left.push_back(st.left), right.push_back(st.right);
            if (g == chosen.size()) break;
            for (const Extra& e : chosen[g]) (e.left ? left : right).push_back(edge(e.s, e.left));
        }
        Ring r = left;
        r.insert(r.end(), right.rbegin(), right.rend());
        return dropCollinear(r);
    };
    auto fine = [](const Ring& r) {
        return r.size() >= 3 && r.size() <= kMaxVertices && isConvex(r, true) && shoelace(r) > 0;
    };

    std::vector<Ring> pieces;
    std::vector<int> pinOf;  // per piece: the pin it is, or -1
    size_t start = 0;
    std::vector<std::vector<Extra>> chosen;
    auto flush = [&] {
        if (!chosen.empty()) pieces.push_back(strip(start, chosen)), pinOf.push_back(-1);
        chosen.clear();
    };
    for (size_t k = 0; k < count; ++k) {
        if (stations[k].pinAfter >= 0) {
            flush();
            pieces.push_back(layout.roadPins[static_cast<size_t>(stations[k].pinAfter)].polygon);
            pinOf.push_back(stations[k].pinAfter);
            start = k + 1;
            continue;
        }
        // This gap alone, keeping each outside point that leaves it convex.
        std::vector<Extra> keep;
        for (const Extra& e : gapExtras(k)) {
            std::vector<std::vector<Extra>> trial{keep};
            trial[0].push_back(e);
            if (fine(strip(k, trial))) keep.push_back(e);
        }
        if (!fine(strip(k, {keep}))) {
            Vec p = line.point(stations[k].s);
            char buf[200];
            std::snprintf(buf, sizeof buf,
                          "the road folds near (%.0f, %.0f): widen the corner's radius", p.x, p.y);
            error = buf;
            return std::nullopt;
        }
        if (!chosen.empty()) {
            auto trial = chosen;
            trial.push_back(keep);
            if (fine(strip(start, trial))) {
                chosen = trial;
                continue;
            }
            flush();
        }
        start = k;
        chosen = {keep};
    }
    flush();

    // Pins move to their own positions; the rest keep driving order around them.
    std::vector<Ring> out;
    for (size_t i = 0; i < pieces.size(); ++i)
        if (pinOf[i] < 0) out.push_back(positive(pieces[i]));
    for (const RoadPin& pin : layout.roadPins) {
        size_t at = static_cast<size_t>(std::clamp(pin.index - 1, 0, int(out.size())));
        if (&pin == &layout.roadPins.front()) {
            // Rotate so the pieces just before the pin come first, as they do round the loop.
            std::rotate(out.begin(), out.end() - static_cast<long>(at), out.end());
        }
        out.insert(out.begin() + static_cast<long>(at), pin.polygon);
    }
    return out;
}

}  // namespace trackgen
