// Track 1, the one whose key shapes the race knows exactly: its nine gates, the road polygon
// under the grid, the wall along the bottom, the stored extents and the driving direction.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry.h"
#include "trackdata/shapes.h"

namespace brimble::trackdata::test {

namespace {

// Corners as x, y pairs about the track's centre, at scale 1. Adding 1000 gives world coordinates:
// the first corner, (-228, 270), stands at (772, 1270).
const std::vector<double> kTrackOneGates[] = {
    {-228, 270, -226, 600, -246, 598, -250, 272},
    {-646, 82, -640, 108, -970, 110, -970, 82},
    {-662, -446, -648, -464, -406, -244, -428, -214},
    {-98, -476, -120, -470, -124, -786, -88, -790},
    {334, -336, 312, -330, 314, -656, 338, -652},
    {668, -438, 654, -458, 880, -722, 910, -712},
    {980, -290, 640, -282, 646, -302, 980, -316},
    {848, 14, 508, 22, 514, 2, 848, -12},
    {514, 246, 838, 378, 828, 406, 500, 276},
};

// Copies only the shapes. The callers pass fixtures of a temporary set, which is gone after the
// statement, so the result must own its numbers.
std::vector<std::vector<double>> stored(const std::vector<ShapeFixture>& fixtures) {
    std::vector<std::vector<double>> out;
    for (const ShapeFixture& f : fixtures) out.push_back(f.shape);
    return out;
}

// Starts inside out, so the first vertex sets all four sides. With no vertices it stays inside
// out.
struct Extent {
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
};
Extent extent(const std::vector<std::vector<double>>& polys) {
    Extent e;
    for (const auto& p : polys)
        for (size_t i = 0; i + 1 < p.size(); i += 2) {
            e.x0 = std::min(e.x0, p[i]), e.x1 = std::max(e.x1, p[i]);
            e.y0 = std::min(e.y0, p[i + 1]), e.y1 = std::max(e.y1, p[i + 1]);
        }
    return e;
}

TEST(TrackOne, HasItsNineGatesExactly) {
    for (int k = 1; k <= kGates; ++k) {
        const ShapeSet set = track1cp.gate(k, 1);
        const auto& fixtures = set.get("trackCP1");
        ASSERT_EQ(fixtures.size(), 1u);
        EXPECT_EQ(fixtures[0].shape, kTrackOneGates[k - 1]) << "gate " << k;
    }
}

TEST(TrackOne, RoadPolygonTwoIsTheStartStraightUnderTheGrid) {
    // Loaded without a scale, so these are the stored numbers; the world polygons below use scale
    // 4.
    auto road = stored(track1mask.physicsData().get("track1"));
    ASSERT_GE(road.size(), 2u);
    EXPECT_EQ(road[1], (std::vector<double>{139.5, 89.5, 160.5, 122.5, 143.5, 127.5, 65.5, 127.5,
                                            64.5, 90.5}));
    // The front strip of a kart on slot 1 or 2 lies on it alone.
    auto world = worldPolys(track1mask.physicsData(4).get("track1"));
    for (Pt slot : {Pt{1440, 1395}, Pt{1440, 1475}}) {
        // The strip of a kart turned to 270: its front points west, so the strip's y of -22 to -15
        // becomes x, and its area is 7 x 16 = 112.
        Poly strip = rect(slot.x - 22, slot.y - 8, slot.x - 15, slot.y + 8);
        // Index 1 is polygon two. At scale 4 it spans x 1258 to 1642 and y 1358 to 1510, and must
        // hold the whole strip, while every other polygon must have none of it.
        for (size_t i = 0; i < world.size(); ++i)
            EXPECT_NEAR(overlapArea(strip, world[i]), i == 1 ? area(strip) : 0, 1e-9)
                << "road polygon " << i + 1;
    }
}

TEST(TrackOne, WallPolygonThreeIsTheWholeMarginSouthOfTheBottomStraight) {
    auto walls = stored(track1hit.physicsDatahit().get("track1hit"));
    // Fatal, because the next line reads index 2.
    ASSERT_GE(walls.size(), 3u);
    EXPECT_EQ(walls[2], (std::vector<double>{472, 596, 982, 970, -982, 980, -594, 590}));
}

TEST(TrackOne, StoredExtentsAndNumbersAreTheOnesTheTilesWereDrawnFor) {
    auto road = stored(track1mask.physicsData().get("track1"));
    auto walls = stored(track1hit.physicsDatahit().get("track1hit"));
    Extent r = extent(road), w = extent(walls);
    EXPECT_EQ(r.x0, -222.5);
    EXPECT_EQ(r.x1, 223.5);
    EXPECT_EQ(r.y0, -177.5);
    EXPECT_EQ(r.y1, 128.5);
    EXPECT_EQ(w.x0, -998);
    EXPECT_EQ(w.x1, 998);
    EXPECT_EQ(w.y0, -988);
    EXPECT_EQ(w.y1, 980);
    for (const auto& p : road)
        for (double v : p) EXPECT_EQ(std::fabs(std::fmod(v, 1.0)), 0.5) << v;
    for (const auto& p : walls)
        for (double v : p) EXPECT_EQ(v, std::round(v));
}

TEST(TrackOne, GateOneStandsAbout600WestOfTheLineAndGateNineAbout320Before) {
    const auto& centre = trackCentreline(1);
    ASSERT_FALSE(centre.empty());
    // Distance along the centre line from sample 0 to the sample nearest the gate's middle. It
    // adds up the pieces between samples, so it is exact only to about one sample's spacing.
    auto along = [&](const std::vector<double>& gate) {
        Pt c{1000 + (gate[0] + gate[2] + gate[4] + gate[6]) / 4,
             1000 + (gate[1] + gate[3] + gate[5] + gate[7]) / 4};
        size_t best = 0;
        for (size_t i = 0; i < centre.size(); ++i)
            if (std::hypot(centre[i].x - c.x, centre[i].y - c.y) <
                std::hypot(centre[best].x - c.x, centre[best].y - c.y))
                best = i;
        double s = 0;
        for (size_t i = 0; i < best; ++i)
            s += std::hypot(centre[i + 1].x - centre[i].x, centre[i + 1].y - centre[i].y);
        return s;
    };
    double lap = 0;
    // The modulo adds the closing piece from the last sample back to the first, without which the
    // lap would be short.
    for (size_t i = 0; i < centre.size(); ++i)
        lap += std::hypot(centre[(i + 1) % centre.size()].x - centre[i].x,
                          centre[(i + 1) % centre.size()].y - centre[i].y);
    // Gate one's middle is (762.5, 1435), which is 607.5 west of the start line at x 1370.
    EXPECT_NEAR(along(kTrackOneGates[0]), 600, 25);
    // Gate nine is measured backwards from the end of the lap. Its middle, (1670, 1326.5), is
    // about 319 from the line as the crow flies.
    EXPECT_NEAR(lap - along(kTrackOneGates[8]), 320, 40);
}

TEST(TrackOne, NearlyHalfOfEveryGateLiesOnTheRoad) {
    auto road = worldPolys(track1mask.physicsData(4).get("track1"));
    for (int k = 1; k <= kGates; ++k) {
        Poly gate = worldPoly(track1cp.gate(k, 1).get("trackCP1")[0]);
        double on = 0;
        // Adding up the overlaps gives the true share as long as the road polygons do not overlap
        // one another.
        for (const Poly& r : road) on += overlapArea(gate, r);
        // Gate one is about 330 long across a road about 150 wide: 150 / 330 is 0.45, inside the
        // band.
        EXPECT_GE(on / area(gate), 0.44) << "gate " << k;
        EXPECT_LE(on / area(gate), 0.49) << "gate " << k;
    }
}

}  // namespace

}  // namespace brimble::trackdata::test
