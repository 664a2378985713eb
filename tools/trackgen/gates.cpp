#include "gates.h"

namespace trackgen {

std::vector<Ring> buildGates(const Layout& layout, const Centreline& line) {
    if (!layout.fixedGates.empty()) return layout.fixedGates;
    auto half = [](Vec v) { return Vec{std::round(v.x * 2) / 2, std::round(v.y * 2) / 2}; };
    std::vector<double> at = layout.gateAt;
    if (at.empty())
        for (int k = 0; k < 9; ++k)
            at.push_back(layout.gateFirst +
                         (line.length() - layout.gateFirst - layout.gateLast) * k / 8);
    std::vector<Ring> gates;
    for (double s : at) {
        Vec p = line.point(s), h = line.heading(s), n = rightOf(h);
        double reach = line.width(s) / 2 + layout.gateOverhang, t = layout.gateThickness / 2;
        gates.push_back(positive({half(p + n * reach - h * t), half(p + n * reach + h * t),
                                  half(p - n * reach + h * t), half(p - n * reach - h * t)}));
    }
    return gates;
}

}  // namespace trackgen
