// The rules the race places on every track's data, checked on what the loaders return: the
// road at scale 4 and the walls and gates at scale 1, carried centred at (1000, 1000).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <map>
#include <numbers>
#include <string>

#include "geometry.h"
#include "passage.h"
#include "platform/platform.h"
#include "support/testgame.h"
#include "trackdata/paths.h"
#include "trackdata/shapes.h"

namespace brimble::trackdata::test {

namespace {

// The race world every track shares.
constexpr Pt kStartLine{1370, 1435};
// Centred on the start line, so the sensor covers x 1360 to 1380.
constexpr double kSensorWidth = 20;
constexpr Pt kSlots[] = {{1440, 1395}, {1440, 1475}};  // where the player's kart can start

// The front strip of a kart at rotation 270: it faces west, so its strip lies 15 to 22 to the left
// of the slot's centre.
Poly frontStrip(Pt slot) {
    return rect(slot.x - 22, slot.y - 8, slot.x - 15, slot.y + 8);
}
// The whole box at the same rotation: the 44 of its length runs along x and the 24 of its width
// along y.
Poly wholeKart(Pt slot) {
    return rect(slot.x - 22, slot.y - 12, slot.x + 22, slot.y + 12);
}
// Written about the bridge's own centre, unrotated, with the upper rail first. The inner edges are
// at y -119 and 108, the limits the bridge test uses for the centre line.
const Poly kRails[] = {{{38, -119}, {-42, -122}, {-40, -145}, {38, -145}, {53, -138}, {52, -119}},
                       {{53, 126}, {39, 134}, {-41, 133}, {-42, 113}, {40, 108}, {54, 109}}};

struct Bridge {
    Pt centre;
    // In degrees, clockwise on the screen, as placed() takes it.
    double rotation;
};

struct TrackCase {
    int track;
    double sensorHeight;  // the start-line sensor's H
    std::vector<Bridge> bridges;
};

// GoogleTest finds this by argument lookup and uses it to show the parameter in failure messages,
// so it must stay in the namespace of TrackCase.
void PrintTo(const TrackCase& c, std::ostream* os) {
    *os << "track " << c.track;
}

// Bridge centres are world coordinates, ready for placed() without the shift by 1000 that the
// shape sets need.
const TrackCase kCases[] = {
    {1, 310, {}},
    {2, 330, {}},
    {3, 310, {{{1030, 1435}, 0}}},
    {4, 270, {{{1182, 885}, 135}, {{374, 497}, 0}}},
    {5, 280, {}},
    {6, 270, {{{850, 325}, 0}}},
    {7, 180, {}},
    {8, 240, {{{1030, 1439}, 0}, {{1825, 935}, 270}}},
};

constexpr double kNoArea = 1e-6;  // below this two polygons only share an edge
// The least gap allowed between road and wall, and the farthest from the road that open ground may
// reach.
constexpr double kMinOffRoad = 40, kMaxOffRoad = 110;

// One track's data in world coordinates. Gate k is at index k - 1, and the centre samples run in
// driving order from the start line.
struct Shapes {
    std::vector<Poly> road, walls, gates;
    std::vector<CentrePoint> centre;
};

Shapes load(int track) {
    Shapes s;
    s.road = worldPolys(trackMask(track).physicsData(4).get("track1"));
    s.walls = worldPolys(trackHit(track).physicsDatahit(1).get("track1hit"));
    // Every polygon a gate loader returns is appended, so a loader giving none or two changes the
    // count and fails the check in SetUp.
    for (int k = 1; k <= kGates; ++k)
        for (const Poly& p : worldPolys(trackCp(track).gate(k, 1).get("trackCP1")))
            s.gates.push_back(p);
    s.centre = trackCentreline(track);
    return s;
}

// The mean of the corners, not the centre of area; for the thin gates it is used on, that is close
// enough to find the nearest sample.
Pt centroid(const Poly& p) {
    Pt c;
    for (Pt v : p) c.x += v.x / double(p.size()), c.y += v.y / double(p.size());
    return c;
}

bool onRoad(Pt p, const std::vector<Poly>& road) {
    return std::any_of(road.begin(), road.end(), [&](const Poly& r) { return inside(p, r); });
}

// On a tie the earlier sample wins. An empty list returns 0, which is no valid index, so callers
// rely on SetUp having checked the size.
size_t nearestCentrePoint(Pt p, const std::vector<CentrePoint>& centre) {
    size_t best = 0;
    for (size_t i = 1; i < centre.size(); ++i)
        if (std::hypot(centre[i].x - p.x, centre[i].y - p.y) <
            std::hypot(centre[best].x - p.x, centre[best].y - p.y))
            best = i;
    return best;
}

// Road width square to the centre line at sample i, measured on the polygons.
double widthAt(const Shapes& s, size_t i) {
    const auto& c = s.centre;
    // The heading comes from the neighbours on both sides, wrapping at the ends, so that sample 0
    // is measured like the others.
    const CentrePoint &a = c[(i + c.size() - 1) % c.size()], &b = c[(i + 1) % c.size()];
    double hx = b.x - a.x, hy = b.y - a.y, l = std::hypot(hx, hy);
    double nx = -hy / l, ny = hx / l, total = 0;
    for (double side : {1.0, -1.0}) {
        double t = 0;
        // Walks outward in steps of 0.5 and keeps the last distance still on the road, up to 400 a
        // side. 75 on each side gives 150.
        while (t < 400 &&
               onRoad({c[i].x + side * nx * (t + 0.5), c[i].y + side * ny * (t + 0.5)}, s.road))
            t += 0.5;
        total += t;
    }
    return total;
}

// The road as 2-unit cells of the tile area; counts the pieces it falls into with cells near
// some polygons cut away.
class RoadCells {
  public:
    static constexpr double kCell = 2;
    // 1000 cells of 2 units span the 2000 units of the tile area. Cell (x, y) is stored at y *
    // kSide + x.
    static constexpr int kSide = 1000;
    // With no growth, a cell is road when its centre is inside a road polygon or on its edge, so
    // polygons sharing an edge leave no gap between them.
    explicit RoadCells(const std::vector<Poly>& road) : cells_(kSide * kSide, 0) {
        for (const Poly& p : road) mark(p, 0, cells_);
    }
    // Flood fills the road cells left after the cuts and counts the fills. Cuts and visited marks
    // are local, so calls do not affect one another and the same object serves all the gate pairs.
    int piecesWithout(const std::vector<const Poly*>& cuts) const {
        std::vector<uint8_t> cut(cells_.size(), 0);
        // The cuts are grown by one cell width, so the barrier is wider than the gate itself and a
        // narrow leftover at its border does not join the two sides.
        for (const Poly* p : cuts) mark(*p, kCell, cut);
        std::vector<uint8_t> seen(cells_.size(), 0);
        int pieces = 0;
        std::deque<int> todo;
        for (int i = 0; i < kSide * kSide; ++i) {
            if (!cells_[size_t(i)] || cut[size_t(i)] || seen[size_t(i)]) continue;
            ++pieces;
            seen[size_t(i)] = 1;
            todo.push_back(i);
            while (!todo.empty()) {
                int c = todo.front();
                todo.pop_front();
                // Only the four side neighbours connect; two pieces meeting at a corner count as
                // separate.
                for (int n : {c - 1, c + 1, c - kSide, c + kSide}) {
                    if (n < 0 || n >= kSide * kSide ||
                        (std::abs(n - c) == 1 && n / kSide != c / kSide))
                        continue;
                    if (cells_[size_t(n)] && !cut[size_t(n)] && !seen[size_t(n)])
                        seen[size_t(n)] = 1, todo.push_back(n);
                }
            }
        }
        return pieces;
    }

  private:
    static void mark(const Poly& p, double grow, std::vector<uint8_t>& out) {
        Bounds b = bounds(p);
        // The range is a cell wider than needed on each side, then clamped to the grid; the
        // distance test below decides which cells are marked.
        int x0 = std::max(0, int((b.x0 - grow) / kCell) - 1),
            x1 = std::min(kSide - 1, int((b.x1 + grow) / kCell) + 1);
        int y0 = std::max(0, int((b.y0 - grow) / kCell) - 1),
            y1 = std::min(kSide - 1, int((b.y1 + grow) / kCell) + 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (distance({(x + 0.5) * kCell, (y + 0.5) * kCell}, p) <= grow)
                    out[size_t(y * kSide + x)] = 1;
    }
    std::vector<uint8_t> cells_;
};

// Loads the track afresh for each test. A fatal failure in SetUp keeps the test body from running,
// so the tests can index nine gates and over a hundred centre samples without checking again.
class EveryTrack : public ::testing::TestWithParam<TrackCase> {
  protected:
    void SetUp() override {
        shapes = load(GetParam().track);
        ASSERT_FALSE(shapes.road.empty());
        ASSERT_FALSE(shapes.walls.empty());
        ASSERT_EQ(shapes.gates.size(), size_t(kGates));
        ASSERT_GT(shapes.centre.size(), 100u);
    }
    Shapes shapes;
};

TEST_P(EveryTrack, EveryPolygonIsConvexClockwiseWithThreeToEightVertices) {
    for (const auto* set : {&shapes.road, &shapes.walls, &shapes.gates})
        for (size_t i = 0; i < set->size(); ++i) {
            const Poly& p = (*set)[i];
            SCOPED_TRACE(testing::Message() << "polygon " << i + 1);
            EXPECT_GE(p.size(), 3u);
            EXPECT_LE(p.size(), 8u);
            // Convexity and the positive sum go together: the clipping and distance measurements
            // rely on convex rings, and passage.cpp takes the left of each edge as its outer side.
            EXPECT_TRUE(strictlyConvex(p));
            EXPECT_GT(shoelace(p), 0);
            // Compares every pair, not only neighbours, so a corner repeated anywhere in the ring
            // is found.
            for (size_t a = 0; a < p.size(); ++a)
                for (size_t b = a + 1; b < p.size(); ++b)
                    EXPECT_GE(std::hypot(p[a].x - p[b].x, p[a].y - p[b].y), 0.01);
        }
}

TEST_P(EveryTrack, GatesAreThinQuadrilateralsAcrossTheRoad) {
    for (size_t k = 0; k < shapes.gates.size(); ++k) {
        const Poly& g = shapes.gates[k];
        SCOPED_TRACE(testing::Message() << "gate " << k + 1);
        ASSERT_EQ(g.size(), 4u);
        double e[4];
        for (size_t i = 0; i < 4; ++i)
            e[i] = std::hypot(g[(i + 1) % 4].x - g[i].x, g[(i + 1) % 4].y - g[i].y);
        // Opposite sides pair up as 0 with 2 and 1 with 3, and the longer pair spans the road.
        // Gate one of track 1 has sides of about 330, 20.1, 326 and 22.1, so its thickness is
        // 20.1.
        bool first = e[0] + e[2] > e[1] + e[3];
        double longA = first ? e[0] : e[1], longB = first ? e[2] : e[3];
        double thickness = first ? std::min(e[1], e[3]) : std::min(e[0], e[2]);
        EXPECT_GE(std::min(longA, longB), 193);
        EXPECT_LE(std::max(longA, longB), 399);
        EXPECT_GE(thickness, 8);
        EXPECT_LE(thickness, 30);
    }
}

TEST_P(EveryTrack, GateOneStandsWestOfTheStartLineAndGateNineEast) {
    // Tests every corner rather than the middle, so no part of the gate may reach the line.
    for (Pt p : shapes.gates[0]) EXPECT_LT(p.x, kStartLine.x);
    for (Pt p : shapes.gates[8]) EXPECT_GT(p.x, kStartLine.x);
}

TEST_P(EveryTrack, GatesComeInDrivingOrderAlongTheCentreLine) {
    const auto& c = shapes.centre;
    EXPECT_NEAR(c[0].x, kStartLine.x, 1);
    EXPECT_NEAR(c[0].y, kStartLine.y, 2);
    // Screen x grows to the east, so a smaller x at sample 1 means the lap sets off to the west.
    EXPECT_LT(c[1].x, c[0].x) << "the lap starts westward";
    size_t previous = 0;
    for (size_t k = 0; k < shapes.gates.size(); ++k) {
        size_t at = nearestCentrePoint(centroid(shapes.gates[k]), c);
        // Strictly greater, from a start of 0: gate one must lie past the first sample, and no two
        // gates may share a nearest sample.
        EXPECT_GT(at, previous) << "gate " << k + 1;
        previous = at;
    }
}

TEST_P(EveryTrack, NoGateOverlapsAnotherGateOrTheStartLineSensor) {
    // The sensor is centred on the start line; on track 1, with a height of 310, it covers y 1280
    // to 1590.
    Poly sensor = rect(kStartLine.x - kSensorWidth / 2, kStartLine.y - GetParam().sensorHeight / 2,
                       kStartLine.x + kSensorWidth / 2, kStartLine.y + GetParam().sensorHeight / 2);
    for (size_t k = 0; k < shapes.gates.size(); ++k) {
        EXPECT_LE(overlapArea(shapes.gates[k], sensor), kNoArea) << "gate " << k + 1;
        // Starting at k + 1 tests each pair once and never a gate against itself.
        for (size_t j = k + 1; j < shapes.gates.size(); ++j)
            EXPECT_LE(overlapArea(shapes.gates[k], shapes.gates[j]), kNoArea)
                << "gates " << k + 1 << " and " << j + 1;
    }
}

// Checks pair by pair and names the polygons at fault, whereas the next test reports only the
// smallest gap.
TEST_P(EveryTrack, NoRoadPolygonOverlapsAWall) {
    for (size_t i = 0; i < shapes.road.size(); ++i)
        for (size_t j = 0; j < shapes.walls.size(); ++j)
            EXPECT_LE(overlapArea(shapes.road[i], shapes.walls[j]), kNoArea)
                << "road " << i + 1 << ", wall " << j + 1;
}

TEST_P(EveryTrack, OffRoadGroundLiesBetweenTheRoadAndTheWalls) {
    double nearest = 1e18;
    for (const Poly& r : shapes.road)
        for (const Poly& w : shapes.walls) nearest = std::min(nearest, distance(r, w));
    EXPECT_GE(nearest, kMinOffRoad);
}

TEST_P(EveryTrack, WallsCoverTheTileAreaBeyondTheOffRoadGround) {
    // The outermost band of the 2000 x 2000 tiles lies behind walls that no kart gets past.
    const double band = 30, step = 5;
    int open = 0;
    // Samples a grid from 30 to 1970 in steps of 5, so an opening narrower than a step can fall
    // between the points.
    for (double y = band; y <= 2000 - band; y += step)
        for (double x = band; x <= 2000 - band; x += step) {
            Pt p{x, y};
            bool covered = false;
            for (size_t j = 0; j < shapes.walls.size() && !covered; ++j)
                covered = distance(p, shapes.walls[j]) <= 1;
            for (size_t i = 0; i < shapes.road.size() && !covered; ++i)
                covered = distance(p, shapes.road[i]) <= kMaxOffRoad;
            // The count goes up only for open points. The first three are listed, and the total is
            // left to the check after the loops.
            if (!covered && open++ < 3)
                ADD_FAILURE() << "(" << x << ", " << y << ") is open ground";
        }
    EXPECT_EQ(open, 0);
}

TEST_P(EveryTrack, KartsOnTheFrontSlotsStartOnOneRoadPolygonClearOfWallsAndGates) {
    for (Pt slot : kSlots) {
        SCOPED_TRACE(testing::Message() << "slot at " << slot.x << ", " << slot.y);
        Poly strip = frontStrip(slot);
        int meeting = 0, holding = 0;
        for (const Poly& r : shapes.road) {
            double a = overlapArea(strip, r);
            // One polygon meets the strip and one holds all of it; as the holder also meets it,
            // both counts being 1 means they are the same polygon.
            meeting += a > kNoArea;
            holding += std::fabs(a - area(strip)) < 1e-6;
        }
        EXPECT_EQ(meeting, 1);
        EXPECT_EQ(holding, 1);
        for (const Poly& w : shapes.walls) EXPECT_LE(overlapArea(strip, w), kNoArea);
        // The gates are tested against the whole kart, since its box is what counts a gate; the
        // walls above stop only the strip.
        for (const Poly& g : shapes.gates) EXPECT_LE(overlapArea(wholeKart(slot), g), kNoArea);
    }
}

TEST_P(EveryTrack, TheRoadPassesUnderEachBridgeBetweenItsRails) {
    for (const Bridge& b : GetParam().bridges) {
        SCOPED_TRACE(testing::Message() << "bridge at " << b.centre.x << ", " << b.centre.y);
        // Rails are turned about the bridge's centre before being moved there, so the same two
        // shapes serve every bridge.
        for (const Poly& local : kRails)
            for (const Poly& r : shapes.road)
                EXPECT_LE(overlapArea(placed(local, b.centre, b.rotation), r), kNoArea);
        // The centre line runs between the rails, parallel to them.
        const auto& c = shapes.centre;
        size_t i = nearestCentrePoint(b.centre, c);
        const CentrePoint &p = c[i], &q = c[(i + 1) % c.size()];
        double a = b.rotation * std::numbers::pi / 180;
        double ax = std::cos(a), ay = std::sin(a);  // the rails' direction
        double dx = p.x - b.centre.x, dy = p.y - b.centre.y;
        // The offset turned back into the bridge's own axes. At rotation 0 it is just dy; at 270,
        // where ax is 0 and ay is -1, it is dx.
        double across = -dx * ay + dy * ax;  // in the picture's own y
        EXPECT_GT(across, -119);
        EXPECT_LT(across, 108);
        double hx = q.x - p.x, hy = q.y - p.y;
        // The cross product over the length is the sine of the angle between the centre line and
        // the rails, so they may differ by less than 5 degrees. The absolute value accepts either
        // driving direction.
        EXPECT_LT(std::fabs(hx * ay - hy * ax) / std::hypot(hx, hy),
                  std::sin(5 * std::numbers::pi / 180));
    }
}

TEST_P(EveryTrack, TheRoadIsOneLoopThatEveryGateCutsAcross) {
    RoadCells cells(shapes.road);
    EXPECT_EQ(cells.piecesWithout({}), 1);
    for (size_t k = 0; k < shapes.gates.size(); ++k) {
        const Poly* here = &shapes.gates[k];
        // The modulo pairs gate nine with gate one, so the stretch across the start line is tested
        // too.
        const Poly* next = &shapes.gates[(k + 1) % shapes.gates.size()];
        // One cut leaves a loop in one piece; two cuts part it only if both reach across.
        EXPECT_EQ(cells.piecesWithout({here}), 1) << "gate " << k + 1;
        EXPECT_EQ(cells.piecesWithout({here, next}), 2) << "gates " << k + 1 << " and next";
    }
}

TEST_P(EveryTrack, NoGateCanBeDrivenRoundWithTheFrontStripOffTheWalls) {
    std::vector<Pt> centre;
    for (const CentrePoint& c : shapes.centre) centre.push_back({c.x, c.y});
    // The walls go in without the bridge rails, so a way round a gate is judged by the walls
    // alone.
    const std::vector<bool> open = gatesDrivenRound(shapes.walls, shapes.gates, centre);
    ASSERT_EQ(open.size(), shapes.gates.size());
    for (size_t k = 0; k < open.size(); ++k) EXPECT_FALSE(open[k]) << "gate " << k + 1;
}

// The computer karts replay their drives without any wall to stop them, so the drives must
// keep clear of the walls the track data holds now: every drive of the track, replayed as the
// race replays it (a sample a frame for the first 51 frames, then each sample spread over three
// frames), keeps the kart's box (24 x 44, turned with it) off the walls and the bridge rails.
TEST_P(EveryTrack, EveryRecordedDriveKeepsTheKartOffTheWalls) {
    constexpr int kOneFrameSamples = 51;
    // Indexed by slot - 2, so the order must follow the slot numbers.
    constexpr Pt kStarts[] = {{1440, 1475}, {1520, 1395}, {1520, 1475}};  // slots 2 to 4
    // A copy, because the rails are added to it while the fixture's walls stay as loaded.
    std::vector<Poly> solid = shapes.walls;
    for (const Bridge& b : GetParam().bridges)
        for (const Poly& rail : kRails) solid.push_back(placed(rail, b.centre, b.rotation));
    std::vector<Bounds> boxes;
    for (const Poly& p : solid) boxes.push_back(bounds(p));
    auto hitsWall = [&](Pt at, double rotation) {
        Poly kart = placed(rect(-12, -22, 12, 22), at, rotation);
        Bounds k = bounds(kart);
        for (size_t i = 0; i < solid.size(); ++i)
            if (boxes[i].x0 <= k.x1 && k.x0 <= boxes[i].x1 && boxes[i].y0 <= k.y1 &&
                k.y0 <= boxes[i].y1 && overlapArea(kart, solid[i]) > kNoArea)
                return true;
        return false;
    };
    int drives = 0;
    for (int slot = 2; slot <= 4; ++slot)
        for (int kart = 1; kart <= 8; ++kart) {
            auto text = trackPaths(GetParam().track).drive(slot, kart);
            // A missing drive is passed over here, but the count of 24 after the loops, three
            // slots by eight karts, still fails the test.
            if (!text) continue;
            ++drives;
            std::vector<double> values;
            // Reads numbers separated by commas. A value counts only if a comma follows it, so
            // whatever stands after the last comma is dropped.
            for (size_t at = 0; at < text->size();) {
                size_t comma = text->find(',', at);
                if (comma == std::string::npos) break;
                values.push_back(std::strtod(text->c_str() + at, nullptr));
                at = comma + 1;
            }
            Pt p = kStarts[slot - 2];
            double rotation = 270;
            int frames = 0, touching = 0;
            Pt first{};
            // Moves first and tests afterwards, at the rotation set by the current sample. The
            // position of the first hit is kept for the failure message.
            auto frame = [&](double dx, double dy) {
                p.x += dx, p.y += dy;
                ++frames;
                if (hitsWall(p, rotation) && touching++ == 0) first = p;
            };
            // A sample is four values: the step in x, the step in y, the rotation, and a fourth
            // that the replay does not use. An incomplete sample at the end is ignored.
            for (size_t i = 0; i + 3 < values.size(); i += 4) {
                rotation = values[i + 2];
                if (i / 4 < size_t(kOneFrameSamples))
                    frame(values[i], values[i + 1]);
                else
                    for (int f = 0; f < 3; ++f) frame(values[i] / 3, values[i + 1] / 3);
            }
            EXPECT_EQ(touching, 0)
                << "slot " << slot << " kart " << kart << ": " << touching << " of " << frames
                << " frames, the first at (" << first.x << ", " << first.y << ")";
        }
    EXPECT_EQ(drives, 24);
}

// A straight piece of road between walls, closed at both ends, with one gate across it whose
// lower end stands `gap` short of the lower wall (below zero: that far into it).
struct GapCase {
    const char* what;
    double gap;
    bool seam;  // the lower wall is two polygons, one above the other
    // The expected answer: true when the gate can be driven round.
    bool open;
};

void PrintTo(const GapCase& c, std::ostream* os) {
    *os << c.what;
}

class AGateBesideAGap : public ::testing::TestWithParam<GapCase> {};

TEST_P(AGateBesideAGap, IsDrivenRoundOnlyWhenTheGapLetsTheKartPass) {
    const GapCase& c = GetParam();
    // Road from y 175 to 325, off-road ground of 75 on either side, walls beyond.
    std::vector<Poly> walls = {rect(0, 0, 50, 500), rect(950, 0, 1000, 500), rect(50, 0, 950, 100)};
    if (c.seam) {
        walls.push_back(rect(50, 400, 950, 450));
        walls.push_back(rect(50, 450, 950, 500));
    } else {
        walls.push_back(rect(50, 400, 950, 500));
    }
    // The upper end reaches 10 into the wall that ends at y 100, so only the lower end can be
    // open. With a gap of 5 the gate ends at 395, and its grown zone covers the rest of the way to
    // the wall at 400.
    std::vector<Poly> gates = {rect(490, 90, 510, 400 - c.gap)};
    std::vector<Pt> centre;
    // Gives 89 samples, with the gate nearest to number 44. The search goes at most 43 samples
    // either way, to 1 and 87, so it does not wrap from one closed end to the other.
    for (double x = 60; x <= 940; x += 10) centre.push_back({x, 250});
    EXPECT_EQ(gatesDrivenRound(walls, gates, centre), std::vector<bool>{c.open});
}

// In the rows with a seam, the line at y 450 where the two wall polygons meet must not open a lane
// under the gate.
INSTANTIATE_TEST_SUITE_P(
    Fixture, AGateBesideAGap,
    ::testing::Values(GapCase{"reaching 10 into the wall", -10, false, false},
                      GapCase{"meeting the wall", 0, false, false},
                      GapCase{"a gap the box cannot pass beside", 5, false, false},
                      GapCase{"a gap of 10", 10, false, true},
                      GapCase{"the gap track 1 had at gate 6", 52, false, true},
                      GapCase{"reaching into a wall of two polygons", -10, true, false},
                      GapCase{"a gap of 10 beside a wall of two polygons", 10, true, true}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_P(EveryTrack, ALapMeasuresBetween4500And7500AlongTheCentreLine) {
    double lap = 0;
    const auto& c = shapes.centre;
    // The modulo adds the piece that closes the loop.
    for (size_t i = 0; i < c.size(); ++i)
        lap += std::hypot(c[(i + 1) % c.size()].x - c[i].x, c[(i + 1) % c.size()].y - c[i].y);
    EXPECT_GE(lap, 4500);
    EXPECT_LE(lap, 7500);
}

TEST_P(EveryTrack, TheRoadIsAbout150WideAtTheGridAndNeverNarrowerThan110) {
    double narrowest = 1e18;
    for (size_t i = 0; i < shapes.centre.size(); ++i)
        narrowest = std::min(narrowest, widthAt(shapes, i));
    EXPECT_GE(narrowest, 110);
    // Measured at x 1440, where the two front slots stand.
    double grid = widthAt(shapes, nearestCentrePoint({1440, kStartLine.y}, shapes.centre));
    EXPECT_GE(grid, 140);
    EXPECT_LE(grid, 170);
}

// The sets go into the real physics as the race builds them: carriers centred at (1000, 1000),
// a kart's front strip on slot 1 at rotation 270.
TEST_P(EveryTrack, ThePhysicsTakesEverySetAndTheGridKartTouchesOneRoadPolygon) {
    using namespace platform;
    brimble::test::TempDir dir;
    Platform p{PlatformConfig{.headless = true, .dataDir = dir.path(), .seed = 1}};
    Obj world = p.display.newGroup(p.display.stage());
    p.physics.start();
    std::map<std::string, int> begins;
    // Set before any body is added, so that no contact can begin unheard.
    p.physics.setCollisionListener(
        [&](const Collision& c) {
            if (c.phase != CollisionPhase::Began) return;
            std::string a = p.display.get(c.object1)->myName, b = p.display.get(c.object2)->myName;
            // Either object of a contact may be the kart, so both names are tested. Contacts among
            // the carriers, which overlap one another, are ignored.
            if (a == "car" || b == "car") ++begins[a == "car" ? b : a];
        },
        0);
    // A 2000 x 2000 rectangle centred at (1000, 1000) carries each set. Its name is the role under
    // which the listener counts contacts.
    auto carrier = [&](const ShapeSet& set, const std::string& body, const std::string& role) {
        Obj o = p.display.newRect(world, {.x = 1000, .y = 1000, .width = 2000, .height = 2000});
        o->myName = role;
        EXPECT_TRUE(p.physics.addBody(o, {.fixtures = set.get(body), .isSensor = true})) << role;
    };
    const int track = GetParam().track;
    carrier(trackMask(track).physicsData(4), "track1", "Track");
    carrier(trackHit(track).physicsDatahit(1), "track1hit", "HitStop");
    for (int k = 1; k <= kGates; ++k) carrier(trackCp(track).gate(k, 1), "trackCP1", "CheckPoint");
    Obj kart =
        p.display.newRect(world, {.x = kSlots[0].x, .y = kSlots[0].y, .width = 24, .height = 44});
    kart->myName = "car";
    // Turned before the body is added, so the physics gets the kart already facing west.
    kart->rotation = 270;
    ASSERT_TRUE(p.physics.addBody(
        kart, {.fixtures = {{.shape = {-8, -22, 8, -22, 8, -15, -8, -15}}}, .isSensor = true}));
    p.frame();
    // Compares the whole map, so a second contact with the road, or one with a wall or a gate,
    // fails as surely as none at all.
    EXPECT_EQ(begins, (std::map<std::string, int>{{"Track", 1}}));
}

// Names each run after its track number, so a failure or a filter shows the track rather than an
// index.
INSTANTIATE_TEST_SUITE_P(Tracks, EveryTrack, ::testing::ValuesIn(kCases), [](const auto& info) {
    return "Track" + std::to_string(info.param.track);
});

}  // namespace

}  // namespace brimble::trackdata::test
