// A practice lap of track 1 that cuts the top-right corner over the grass of its inner verge,
// where a kart once passed beside gate 6 and its lap was never counted. The kart is moved along
// the line frame by frame at a kart's speed, turned with it, its front strip kept off the walls
// as the race keeps it; the real race counts the gates and the line.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "race/race_support.h"
#include "trackdata/shapes.h"

namespace brimble::race {
namespace {

struct P {
    double x = 0, y = 0;
};
using Poly = std::vector<P>;

Poly world(const std::vector<double>& shape) {
    Poly p;
    for (size_t i = 0; i + 1 < shape.size(); i += 2)
        p.push_back({1000 + shape[i], 1000 + shape[i + 1]});
    return p;
}

// A kart's rectangle (x0..x1, y0..y1 about its centre at rotation 0) at `at`, turned by
// `degrees` clockwise on the screen.
Poly body(P at, double degrees, double x0, double y0, double x1, double y1) {
    double r = degrees * std::numbers::pi / 180, c = std::cos(r), s = std::sin(r);
    Poly out;
    for (P v : {P{x0, y0}, P{x1, y0}, P{x1, y1}, P{x0, y1}})
        out.push_back({at.x + v.x * c - v.y * s, at.y + v.x * s + v.y * c});
    return out;
}

// Convex polygons overlap by some area: no edge normal of either separates them.
bool overlap(const Poly& a, const Poly& b) {
    for (const Poly* poly : {&a, &b})
        for (size_t i = 0; i < poly->size(); ++i) {
            P e0 = (*poly)[i], e1 = (*poly)[(i + 1) % poly->size()];
            double nx = e1.y - e0.y, ny = e0.x - e1.x;
            double a0 = 1e18, a1 = -1e18, b0 = 1e18, b1 = -1e18;
            for (P v : a)
                a0 = std::min(a0, nx * v.x + ny * v.y), a1 = std::max(a1, nx * v.x + ny * v.y);
            for (P v : b)
                b0 = std::min(b0, nx * v.x + ny * v.y), b1 = std::max(b1, nx * v.x + ny * v.y);
            if (a1 <= b0 + 1e-9 || b1 <= a0 + 1e-9) return false;
        }
    return true;
}

Poly frontStrip(P at, double heading) {
    return body(at, heading, -8, -22, 8, -15);
}
Poly kartBox(P at, double heading) {
    return body(at, heading, -12, -22, 12, 22);
}

// Rotation 0 points up the screen (toward smaller y).
double headingOf(P from, P to) {
    return std::atan2(to.x - from.x, from.y - to.y) * 180 / std::numbers::pi;
}

constexpr double kVerge = 65;  // beyond the road's edge: past gate 6's inner end by more than
                               // the box's half width, short of where the walls stood

size_t nearest(const std::vector<trackdata::CentrePoint>& line, P p) {
    size_t best = 0;
    for (size_t i = 1; i < line.size(); ++i)
        if (std::hypot(line[i].x - p.x, line[i].y - p.y) <
            std::hypot(line[best].x - p.x, line[best].y - p.y))
            best = i;
    return best;
}

P middle(const Poly& p) {
    P c;
    for (P v : p) c.x += v.x / double(p.size()), c.y += v.y / double(p.size());
    return c;
}

TEST(GateVerge, APracticeLapAlongTheInnerVergeOfTheTopRightCornerCountsItsLap) {
    const auto& line = trackdata::trackCentreline(1);
    ASSERT_GT(line.size(), 100u);
    auto gate = [](int k) {
        return world(trackdata::trackCp(1).gate(k, 1).get("trackCP1")[0].shape);
    };
    const trackdata::ShapeSet wallSet = trackdata::trackHit(1).physicsDatahit(1);
    std::vector<Poly> walls;
    for (const auto& f : wallSet.get("track1hit")) walls.push_back(world(f.shape));
    auto onWall = [&](const Poly& strip) {
        for (const Poly& w : walls)
            if (overlap(strip, w)) return true;
        return false;
    };

    // The line: the centre line, except that from gate 5 to gate 7 it swings out to the
    // driver's right, the inside of the corner, onto the grass beyond gate 6's inner end.
    const size_t n = line.size(), at5 = nearest(line, middle(gate(5))),
                 at6 = nearest(line, middle(gate(6))), at7 = nearest(line, middle(gate(7)));
    ASSERT_LT(at5 + 12, at6);
    ASSERT_LT(at6 + 12, at7);
    auto swing = [&](size_t i) {
        double lead =
            std::clamp((double(i) - double(at5 + 2)) / double(at6 - 8 - at5 - 2), 0.0, 1.0);
        double trail =
            std::clamp((double(at7 - 2) - double(i)) / double(at7 - 2 - at6 - 8), 0.0, 1.0);
        return std::min(lead, trail);
    };
    std::vector<P> verge(n);
    std::vector<P> toRight(n);
    for (size_t i = 0; i < n; ++i) {
        const auto &a = line[(i + n - 1) % n], &b = line[(i + 1) % n];
        double hx = b.x - a.x, hy = b.y - a.y, l = std::hypot(hx, hy);
        toRight[i] = {-hy / l, hx / l};
        double off = swing(i) * (line[i].width / 2 + kVerge);
        verge[i] = {line[i].x + toRight[i].x * off, line[i].y + toRight[i].y * off};
    }
    // Left alone, that line keeps the kart's box clear of gate 6: only the walls can send it
    // through the gate.
    for (size_t i = at5; i < at7; ++i)
        ASSERT_FALSE(overlap(kartBox(verge[i], headingOf(verge[i], verge[i + 1])), gate(6)))
            << "the line meets gate 6 at (" << verge[i].x << ", " << verge[i].y << ")";
    // Where the walls stand in the way, the driver keeps to the inside as far as the front strip
    // stays off them.
    std::vector<P> route{{1440, 1395}};
    for (size_t k = 3; k <= n + 3; ++k) {
        size_t i = k % n;
        P p = verge[i];
        double heading = headingOf(route.back(), p);
        for (int step = 0; step < 200 && onWall(frontStrip(p, heading)); ++step) {
            p = {p.x - toRight[i].x, p.y - toRight[i].y};
            heading = headingOf(route.back(), p);
        }
        route.push_back(p);
    }

    test::TestRace r({.track = 1, .laps = 3, .session = 2});
    r.toStart();
    auto& race = r.race();
    race.drv.M = 0;  // the driving model adds no movement of its own
    race.drv.a = 0;
    int wallFrames = 0;
    for (size_t k = 1; k < route.size(); ++k) {
        P from = route[k - 1], to = route[k];
        double heading = headingOf(from, to);
        int steps = std::max(1, int(std::ceil(std::hypot(to.x - from.x, to.y - from.y) / 10)));
        for (int s = 1; s <= steps; ++s) {
            race.drv.h = race.drv.d = heading;
            r.teleport(from.x + (to.x - from.x) * s / steps, from.y + (to.y - from.y) * s / steps);
            r.frames(1);
            wallFrames += !race.drv.F;
        }
    }
    EXPECT_EQ(wallFrames, 0) << "the front strip kept off the walls";
    EXPECT_EQ(race.racers.laps, 2) << "gates passed in order: " << race.racers.gateCounter[1];
    EXPECT_EQ(race.lapText->text, "Lap: 2/3");
}

}  // namespace
}  // namespace brimble::race
