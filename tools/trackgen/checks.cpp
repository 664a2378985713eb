/*
 * Measures a track's road, wall and gate polygons and collects a message for each rule they break.
 * checkTrack fills the figures first and then runs one group of tests after another; a failure
 * only adds a line through Log, which writes straight into the result's problems, so one run
 * reports them all. Overlaps are measured as areas, while the loop's connectivity is counted on a
 * Raster of square cells and the wall cover is sampled on a grid. Driving order comes from
 * projecting places onto the centre line.
 */
#include "checks.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <deque>

#include "passage.h"
#include "raceworld.h"
#include "walls.h"

namespace trackgen {

namespace {

// The limits themselves pass: a lap of exactly 4500 or a gate exactly 30 thick is accepted.
constexpr double kMinLap = 4500, kMaxLap = 7500;
constexpr double kMinRoadWidth = 110;
constexpr double kGateLongMin = 193, kGateLongMax = 399, kGateThinMin = 8, kGateThinMax = 30;
constexpr double kMinVertexGap = 0.01;
constexpr double kNoArea = 1e-6;       // overlaps below this are shared edges
constexpr double kCell = 2;            // raster cell for the connectivity checks
constexpr double kCoverageStep = 4;    // sample spacing for the wall coverage check
constexpr double kCoverageInset = 30;  // the outermost band of the tile area is never reached
constexpr double kParallel = 5;        // degrees between a bridge's rails and the road under it

// Holds a reference to the problem list, so that list must outlive it. A message longer than 299
// characters is cut short.
struct Log {
    std::vector<std::string>& out;
    // The hidden object pointer counts as argument 1, so the format string is 2 and its values
    // start at 3.
    void operator()(const char* fmt, ...) const __attribute__((format(printf, 2, 3))) {
        char buf[300];
        va_list ap;
        va_start(ap, fmt);
        std::vsnprintf(buf, sizeof buf, fmt, ap);
        va_end(ap);
        out.push_back(buf);
    }
};

// Touching boxes count as meeting. A pair rejected here has a gap of more than grow along x or y,
// so the polygons inside are farther apart than that too and the costlier test can be skipped.
bool boxesMeet(const Box& a, const Box& b, double grow = 0) {
    return a.x0 - grow <= b.x1 && b.x0 - grow <= a.x1 && a.y0 - grow <= b.y1 && b.y0 - grow <= a.y1;
}

std::vector<Box> boxes(const std::vector<Ring>& rs) {
    std::vector<Box> out;
    for (const Ring& r : rs) out.push_back(boxOf(r));
    return out;
}

// The mean of the corners, not the centre of area; the two can differ when a ring's corners are
// unevenly spread.
Vec centroid(const Ring& r) {
    Vec c;
    for (Vec p : r) c = c + p;
    return c * (1.0 / double(r.size()));
}

void polygonRules(const char* what, const std::vector<Ring>& rs, const Log& log) {
    for (size_t i = 0; i < rs.size(); ++i) {
        const Ring& r = rs[i];
        if (r.size() < 3 || r.size() > 8) log("%s %zu has %zu vertices", what, i + 1, r.size());
        if (!isConvex(r, true)) log("%s %zu is not strictly convex", what, i + 1);
        // With y pointing down the screen, a positive shoelace sum means clockwise.
        if (shoelace(r) <= 0) log("%s %zu is not clockwise on the screen", what, i + 1);
        // Every pair of vertices is compared, not just neighbours.
        for (size_t a = 0; a < r.size(); ++a)
            for (size_t b = a + 1; b < r.size(); ++b)
                if (length(r[a] - r[b]) < kMinVertexGap)
                    log("%s %zu has two vertices closer than %.2f", what, i + 1, kMinVertexGap);
    }
}

// Road cells of the tile area, and how many pieces they fall into with some cells blocked.
class Raster {
  public:
    // Rounding up keeps a partly covered last column or row. A cell is road when its centre lies
    // in a road polygon, so neighbouring polygons that share an edge join up in the raster.
    Raster(const Box& area, const std::vector<Ring>& road) : area_(area) {
        w_ = static_cast<int>(std::ceil((area.x1 - area.x0) / kCell));
        h_ = static_cast<int>(std::ceil((area.y1 - area.y0) / kCell));
        road_.assign(size_t(w_) * size_t(h_), 0);
        for (const Ring& r : road) mark(r, 0, road_);
    }
    // Cells within `grow` of the polygon.
    std::vector<uint8_t> cover(const std::vector<const Ring*>& polys, double grow) const {
        std::vector<uint8_t> out(road_.size(), 0);
        for (const Ring* r : polys) mark(*r, grow, out);
        return out;
    }
    // Counts pieces by flood fill over road cells that are not blocked. The mask must have one
    // entry per raster cell, as cover returns it.
    int pieces(const std::vector<uint8_t>& blocked) const {
        std::vector<uint8_t> seen(road_.size(), 0);
        int count = 0;
        std::deque<size_t> todo;
        for (size_t i = 0; i < road_.size(); ++i) {
            if (!road_[i] || blocked[i] || seen[i]) continue;
            ++count;
            seen[i] = 1;
            todo.push_back(i);
            while (!todo.empty()) {
                size_t c = todo.front();
                todo.pop_front();
                // Cells are numbered row by row: with 500 columns, cell 1203 is x 203, y 2.
                int x = int(c % size_t(w_)), y = int(c / size_t(w_));
                // Only cells sharing a side connect. Diagonal steps would let the fill slip
                // through a slanting cut one cell wide.
                const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
                for (int k = 0; k < 4; ++k) {
                    int nx = x + dx[k], ny = y + dy[k];
                    if (nx < 0 || ny < 0 || nx >= w_ || ny >= h_) continue;
                    size_t n = size_t(ny) * size_t(w_) + size_t(nx);
                    // Marked when queued rather than when taken out, so no cell enters the queue
                    // twice.
                    if (road_[n] && !blocked[n] && !seen[n]) seen[n] = 1, todo.push_back(n);
                }
            }
        }
        return count;
    }

  private:
    void mark(const Ring& r, double grow, std::vector<uint8_t>& out) const {
        Box b = boxOf(r);
        // The extra cell at each end allows for int() dropping the fraction; the distance test
        // below decides what is marked. With the area starting at 0, a polygon from x 10 and grow
        // 2 starts at cell 3 (centre 7), while cell 4 (centre 9) is the first that can be in
        // reach. The clamps keep polygons that stick out of the area inside the arrays.
        int x0 = std::max(0, int((b.x0 - grow - area_.x0) / kCell) - 1);
        int x1 = std::min(w_ - 1, int((b.x1 + grow - area_.x0) / kCell) + 1);
        int y0 = std::max(0, int((b.y0 - grow - area_.y0) / kCell) - 1);
        int y1 = std::min(h_ - 1, int((b.y1 + grow - area_.y0) / kCell) + 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                Vec c{area_.x0 + (x + 0.5) * kCell, area_.y0 + (y + 0.5) * kCell};
                if (distanceToConvex(c, r) <= grow) out[size_t(y) * size_t(w_) + size_t(x)] = 1;
            }
    }
    Box area_;
    int w_ = 0, h_ = 0;
    std::vector<uint8_t> road_;
};

}  // namespace

// Walks outwards from the centre line, square to the heading, in steps of 0.25 until the next step
// would leave the road, then adds both sides. With 60.1 of road on each side the walks stop at 60,
// giving 120. Road beyond a gap is not counted, and a side ends at 500 at the latest.
double roadWidthAt(const Centreline& line, const std::vector<Ring>& road, double s) {
    Vec p = line.point(s), n = rightOf(line.heading(s));
    auto onRoad = [&](Vec q) {
        for (const Ring& r : road)
            if (insideConvex(q, r)) return true;
        return false;
    };
    double total = 0;
    for (double side : {1.0, -1.0}) {
        double t = 0;
        while (t < 500 && onRoad(p + n * (side * (t + 0.25)))) t += 0.25;
        total += t;
    }
    return total;
}

Checked checkTrack(const Layout& layout, const Centreline& line, const TrackShapes& shapes) {
    Checked out;
    Log log{out.problems};
    const auto& road = shapes.road;
    const auto& walls = shapes.walls;
    const auto& gates = shapes.gates;
    Figures& f = out.figures;
    f.roadPolygons = road.size(), f.wallPolygons = walls.size();
    for (const Ring& r : road) f.roadVertices += r.size();
    for (const Ring& r : walls) f.wallVertices += r.size();
    f.lap = line.length();
    // Sampled every 5 units along the lap, so this is the least width among the samples.
    f.narrowest = 1e18;
    for (double s = 0; s < line.length(); s += 5)
        f.narrowest = std::min(f.narrowest, roadWidthAt(line, road, s));
    f.atGrid = roadWidthAt(line, road, line.project({kGridSlots[0].x, kStartLine.y}));

    polygonRules("road polygon", road, log);
    polygonRules("wall polygon", walls, log);
    polygonRules("gate", gates, log);
    if (f.lap < kMinLap || f.lap > kMaxLap) log("the lap is %.0f long", f.lap);
    if (f.narrowest < kMinRoadWidth) log("the road narrows to %.1f", f.narrowest);

    const auto roadBoxes = boxes(road), wallBoxes = boxes(walls);
    // Road polygons may share edges but no area, with the walls or with one another. Walls are not
    // compared among themselves, so overlapping wall polygons pass.
    for (size_t i = 0; i < road.size(); ++i) {
        for (size_t j = 0; j < walls.size(); ++j)
            if (boxesMeet(roadBoxes[i], wallBoxes[j]) && overlapArea(road[i], walls[j]) > kNoArea)
                log("road polygon %zu overlaps wall polygon %zu", i + 1, j + 1);
        for (size_t j = i + 1; j < road.size(); ++j)
            if (boxesMeet(roadBoxes[i], roadBoxes[j]) && overlapArea(road[i], road[j]) > kNoArea)
                log("road polygons %zu and %zu overlap", i + 1, j + 1);
    }
    // Pairs whose boxes are more than the margin apart are not measured, and with none nearer the
    // clearance stays huge and passes. The margin therefore has to be at least kMinOffRoad for
    // this test to see every wall that is too close.
    double clearance = 1e18;
    for (size_t i = 0; i < road.size(); ++i)
        for (size_t j = 0; j < walls.size(); ++j)
            if (boxesMeet(roadBoxes[i], wallBoxes[j], layout.margin))
                clearance = std::min(clearance, convexDistance(road[i], walls[j]));
    if (clearance < kMinOffRoad) log("a wall comes within %.1f of the road", clearance);

    // Gates.
    if (gates.size() != 9) log("there are %zu gates", gates.size());
    const Ring sensor = rotatedRect(kStartLine, kStartSensorWidth, layout.startSensorHeight, 0);
    std::vector<double> along;
    for (size_t k = 0; k < gates.size(); ++k) {
        const Ring& g = gates[k];
        if (g.size() != 4) continue;
        double e[4];
        for (int i = 0; i < 4; ++i) e[i] = length(g[size_t(i + 1) % 4] - g[size_t(i)]);
        // Long sides are the opposite pair with the greater lengths; the thickness is the
        // shorter of the two ends.
        bool firstPair = e[0] + e[2] >= e[1] + e[3];
        // Sides 200, 10, 220 and 12 pair up as 420 against 22, so the long sides are 200 and 220
        // and the thickness is 10. Both long sides must be in range, hence the smaller against the
        // minimum and the larger against the maximum.
        double l1 = firstPair ? e[0] : e[1], l2 = firstPair ? e[2] : e[3];
        double thick = firstPair ? std::min(e[1], e[3]) : std::min(e[0], e[2]);
        if (std::min(l1, l2) < kGateLongMin || std::max(l1, l2) > kGateLongMax)
            log("gate %zu has long sides %.1f and %.1f", k + 1, l1, l2);
        if (thick < kGateThinMin || thick > kGateThinMax)
            log("gate %zu is %.1f thick", k + 1, thick);
        if (overlapArea(g, sensor) > kNoArea) log("gate %zu overlaps the start-line sensor", k + 1);
        for (size_t j = k + 1; j < gates.size(); ++j)
            if (overlapArea(g, gates[j]) > kNoArea) log("gates %zu and %zu overlap", k + 1, j + 1);
        for (int slot = 0; slot < 2; ++slot)
            if (overlapArea(g, wholeKart(kGridSlots[size_t(slot)])) > kNoArea)
                log("gate %zu overlaps the kart on grid slot %d", k + 1, slot + 1);
        // Distance from the start point, used below to test that gates are numbered in driving
        // order.
        along.push_back(line.project(centroid(g)));
    }
    // Gates 1 and 9 are read by index, so this waits for the full count. Every corner is tested,
    // which keeps the whole gate on its side of the start line.
    if (gates.size() == 9) {
        for (Vec p : gates[0])
            if (p.x >= kStartLine.x) log("gate 1 is not west of the start line");
        for (Vec p : gates[8])
            if (p.x <= kStartLine.x) log("gate 9 is not east of the start line");
        for (size_t k = 1; k < along.size(); ++k)
            if (along[k] <= along[k - 1]) log("gate %zu comes before gate %zu", k + 1, k);
    }

    // Grid: the front strip of a kart on slots 1 and 2 on exactly one road polygon, off the walls.
    for (int slot = 0; slot < 2; ++slot) {
        Ring strip = frontStrip(kGridSlots[size_t(slot)]);
        int touching = 0, holding = 0;
        for (const Ring& r : road) {
            // A strip wholly on one polygon overlaps it by 7 * 16 = 112. One lying across a seam
            // might give 56 and 56: two touching, none holding it, and so a fault even though it
            // is all on road.
            double a = overlapArea(strip, r);
            touching += a > kNoArea;
            holding += std::fabs(a - 7 * 16) < 1e-6;
        }
        if (touching != 1 || holding != 1)
            log("the front strip on grid slot %d meets %d road polygons", slot + 1, touching);
        for (const Ring& w : walls)
            if (overlapArea(strip, w) > kNoArea) log("grid slot %d touches a wall", slot + 1);
    }

    // Bridges: the road passes between the rails, parallel to them, touching neither.
    for (const Bridge& b : layout.bridges) {
        for (const Ring& local : bridgeRails()) {
            Ring rail;
            // Rails are given about the bridge's own centre, so they are turned first and then
            // moved.
            for (Vec p : local) rail.push_back(b.centre + rotate(p, b.rotation));
            for (size_t i = 0; i < road.size(); ++i)
                if (overlapArea(rail, road[i]) > kNoArea)
                    log("a rail of the bridge at (%.0f, %.0f) overlaps road polygon %zu",
                        b.centre.x, b.centre.y, i + 1);
        }
        // Takes the centre line's nearest point to the bridge and turns it back into the bridge's
        // own axes, where the opening has fixed limits whatever the rotation.
        double s = line.project(b.centre);
        Vec local = rotate(line.point(s) - b.centre, -b.rotation);
        // The cross product of two unit vectors is the sine of the angle between them. Its
        // absolute value ignores the driving direction, so 177 degrees reads as 3. The clamp keeps
        // a rounding error such as 1.0000001 from turning asin into NaN.
        double angle = std::fabs(std::asin(std::clamp(
                           cross(line.heading(s), rotate({1, 0}, b.rotation)), -1.0, 1.0))) *
                       180 / kPi;
        if (local.y <= -119 || local.y >= 108 || std::fabs(local.x) > 70)
            log("the road does not pass under the bridge at (%.0f, %.0f)", b.centre.x, b.centre.y);
        if (angle > kParallel)
            log("the road crosses the bridge at (%.0f, %.0f) %.1f degrees off its rails",
                b.centre.x, b.centre.y, angle);
    }

    // One loop: connected, still connected with one gate cut, in two pieces with two cut.
    Box area = boxOf(layout.bounds);
    Raster raster(area, road);
    if (int n = raster.pieces(raster.cover({}, 0)); n != 1) log("the road falls into %d pieces", n);
    // A ring cut once is still one piece, and cut twice it is two. A branch or short cut past one
    // of the gates can keep the parts joined and give 1 instead. The last gate is paired with the
    // first, and each cut is widened by a cell so that small gaps at the road's edge do not leak.
    for (size_t k = 0; k < gates.size(); ++k) {
        const Ring* a = &gates[k];
        const Ring* b = &gates[(k + 1) % gates.size()];
        if (int n = raster.pieces(raster.cover({a}, kCell)); n != 1)
            log("cutting the road at gate %zu leaves %d pieces", k + 1, n);
        if (int n = raster.pieces(raster.cover({a, b}, kCell)); n != 2)
            log("gates %zu and %zu cut the road into %d pieces, not 2: a gate does not reach "
                "across the road",
                k + 1, (k + 1) % gates.size() + 1, n);
    }

    // No way round a gate: with the front strip off the walls and the box off the gate, a kart
    // gets from the road before a gate to the road after it only through the gate.
    const WallArea wallArea(walls);
    const std::vector<bool> open = gatesOpen(wallArea, gates, line, area);
    for (size_t k = 0; k < gates.size(); ++k) {
        if (!open[k]) continue;
        std::string gaps;
        // Lists the ends that stop short of a wall, so the message can say where; without any, it
        // only names the gate.
        for (const GateEnd& e : gateEnds(gates[k], wallArea))
            if (e.gap > 0) {
                char buf[80];
                std::snprintf(buf, sizeof buf, "%s%.1f at (%.0f, %.0f)", gaps.empty() ? "" : ", ",
                              e.gap, e.at().x, e.at().y);
                gaps += buf;
            }
        if (gaps.empty())
            log("a way leads round gate %zu", k + 1);
        else
            log("a way leads round gate %zu: its ends stop short of the walls by %s", k + 1,
                gaps.c_str());
    }

    // Walls cover everything beyond the road and its margin.
    const double reach = layout.margin + layout.wallTolerance + 2;
    int uncovered = 0;
    Vec firstGap;
    for (double y = area.y0 + kCoverageInset; y <= area.y1 - kCoverageInset; y += kCoverageStep)
        for (double x = area.x0 + kCoverageInset; x <= area.x1 - kCoverageInset;
             x += kCoverageStep) {
            Vec p{x, y};
            bool ok = false;
            // The box test grows by the same 1 unit as the distance limit, so it never drops a
            // wall that would have covered the point. The road loop does the same with reach.
            for (size_t j = 0; j < walls.size() && !ok; ++j)
                ok = boxesMeet(wallBoxes[j], Box{x, y, x, y}, 1) &&
                     distanceToConvex(p, walls[j]) <= 1;
            for (size_t i = 0; i < road.size() && !ok; ++i)
                ok = boxesMeet(roadBoxes[i], Box{x, y, x, y}, reach) &&
                     distanceToConvex(p, road[i]) <= reach;
            // Counts every bare sample but keeps only the first, the one with the lowest y and
            // then the lowest x.
            if (!ok && uncovered++ == 0) firstGap = p;
        }
    if (uncovered)
        log("%d sample points beyond the margin are not walled, the first at (%.0f, %.0f)",
            uncovered, firstGap.x, firstGap.y);
    return out;
}

}  // namespace trackgen
