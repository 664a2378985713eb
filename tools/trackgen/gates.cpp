#include "gates.h"

#include <algorithm>

namespace trackgen {

namespace {

constexpr double kReachStep = 0.5;
// A gate end looks no farther than this past the off-road ground for the walls' depth, so it
// never runs through a thin wall into the road beyond.
constexpr double kReachSearch = 40;

Vec half(Vec v) {
    return {std::round(v.x * 2) / 2, std::round(v.y * 2) / 2};
}

}  // namespace

std::vector<Ring> buildGates(const Layout& layout, const Centreline& line, const WallArea& walls) {
    if (!layout.fixedGates.empty()) return layout.fixedGates;
    std::vector<double> at = layout.gateAt;
    if (at.empty())
        for (int k = 0; k < 9; ++k)
            at.push_back(layout.gateFirst +
                         (line.length() - layout.gateFirst - layout.gateLast) * k / 8);
    std::vector<Ring> gates;
    for (double s : at) {
        Vec p = line.point(s), h = line.heading(s), n = rightOf(h);
        const double t = layout.gateThickness / 2;
        // Each end goes out from the overhang until both its corners lie deep enough in the
        // walls (or as deep as they get within the search).
        Vec corner[2][2];
        for (int side = 0; side < 2; ++side) {
            Vec dir = side == 0 ? n : n * -1;
            double from = line.width(s) / 2 + layout.gateOverhang;
            double to = line.width(s) / 2 + layout.margin + layout.wallTolerance + kGateEndInWalls +
                        kReachSearch;
            double best = -1e18;
            for (double reach = from; reach <= to; reach += kReachStep) {
                Vec a = half(p + dir * reach - h * t), b = half(p + dir * reach + h * t);
                double depth = std::min(walls.depth(a), walls.depth(b));
                if (depth > best) best = depth, corner[side][0] = a, corner[side][1] = b;
                if (depth >= kGateEndInWalls) break;
            }
        }
        gates.push_back(positive({corner[0][0], corner[0][1], corner[1][1], corner[1][0]}));
    }
    return gates;
}

}  // namespace trackgen
