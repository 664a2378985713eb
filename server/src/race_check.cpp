#include "race_check.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

namespace brimble::server {

namespace {

constexpr int kTracks = 8;
constexpr int kGates = 9;
constexpr double kPi = 3.14159265358979323846;

struct Point {
    double x = 0, y = 0;
};

// The race's world is 2000 units square; wall and gate coordinates are stored about its centre.
constexpr double kWorldSize = 2000;
constexpr double kStoredCentre = 1000;

constexpr std::array<Point, 4> kGridSlots{{{1440, 1395}, {1440, 1475}, {1520, 1395}, {1520, 1475}}};
constexpr double kGridRotation = 270;

// The start line's sensor: 20 wide, centred on the line's picture, as tall as the road there.
constexpr Point kLineCentre{1370, 1435};
constexpr double kLineWidth = 20;
constexpr std::array<double, kTracks> kLineHeights{310, 330, 310, 270, 280, 270, 180, 240};

// The replayed kart's body about its centre, for the kart at rotation 0 (its front up).
constexpr double kKartHalfWidth = 12, kKartHalfLength = 22;
constexpr double kKartReach = 25.06;  // from its centre to a corner, rounded up

// Samples 1 to 51 cover one race frame each, every later sample three.
constexpr int kOneFrameSamples = 51;
constexpr int kFramesPerTenth = 3;

// The most a kart moves in a frame: the fastest kart fully upgraded (13.3) in a nitro (times
// 1.2) and one nitro step (0.3) past that is 16.26.
constexpr double kTopSpeed = 16.3;
// From rest the speed grows by at most 0.3 a frame (a nitro's acceleration); a wall can set it
// to 1 at once and the brake then take it to just above -3. So f frames after the start a kart
// moves at most 3 + 0.3 f in a frame, and a drive that is not a standing start cannot pass.
constexpr double kMaxAccel = 0.3;
constexpr double kWallJolt = 3;
// Every recorded movement is cut down by less than 0.01 on each axis.
constexpr double kCut = 0.01;

// The cuts make the replayed kart lag the real one by up to 0.01 a sample on each axis, always
// toward smaller x and y, so the real centre lies in the square from the replayed one to that
// drift further along both axes. Inside a three-frame sample the replay moves straight where the
// kart drove an arc, at most about 2.5 units off at the tightest turn. A replayed centre is in a
// wall only when that whole square, grown by kArc on every side, lies in one wall polygon.
constexpr double kArc = 3;

// After the finishing crossing the race file goes on while the kart coasts to rest (0.3 a frame
// off at most 16.3: 55 frames) and for the second before the race ends (30 frames).
constexpr int kMaxRunOutFrames = 120;

// The race clock stops at the frame whose movement brought the kart onto the line, so a time of
// T tenths finished on frame 3T, 3T + 1 or 3T + 2. The replay finds that crossing on the same
// frame or one early (the lagging replay reaches the line first): so it was for all the committed
// drives and the game's own uploads. Two frames more on either side allow for a kart that meets
// the line at a slant or in the middle of a three-frame sample.
constexpr int kEarlyFrames = 3;
constexpr int kLateFrames = 2;

struct Polygon {
    std::vector<Point> points;
    std::vector<Point> normals;  // of each edge, outward, unit length
    std::vector<double> highs;   // the polygon's largest projection on each normal
    std::vector<double> lows;    // and its smallest
    Point low, high;             // bounding box
    Point centre;                // and circle
    double radius = 0;
};

double cross(Point a, Point b) {
    return a.x * b.y - a.y * b.x;
}

double dot(Point a, Point b) {
    return a.x * b.x + a.y * b.y;
}

// As the race's physics takes a fixture: 3 to 8 finite vertices, none on another, convex with
// one turning direction and some area. The race builds no body of any other, so a track that
// holds one cannot be raced as its data says.
bool makePolygon(const nlohmann::json& stored, Polygon& out, std::string& why) {
    if (!stored.is_array() || stored.size() % 2 != 0 || stored.size() < 6 || stored.size() > 16) {
        why = "a polygon is not 3 to 8 x, y pairs";
        return false;
    }
    std::vector<Point> points;
    for (std::size_t i = 0; i < stored.size(); i += 2) {
        if (!stored[i].is_number() || !stored[i + 1].is_number()) {
            why = "a coordinate is not a number";
            return false;
        }
        const double x = stored[i].get<double>(), y = stored[i + 1].get<double>();
        if (!std::isfinite(x) || !std::isfinite(y)) {
            why = "a coordinate is not finite";
            return false;
        }
        points.push_back({x, y});
    }
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            if (std::hypot(points[i].x - points[j].x, points[i].y - points[j].y) < 0.01) {
                why = "a polygon has two vertices in one place";
                return false;
            }
        }
    }
    int turn = 0;
    double area2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Point a = points[i], b = points[(i + 1) % n], c = points[(i + 2) % n];
        const double c2 = cross({b.x - a.x, b.y - a.y}, {c.x - b.x, c.y - b.y});
        area2 += cross(a, b);
        if (std::fabs(c2) < 1e-9) continue;
        const int sign = c2 > 0 ? 1 : -1;
        if (turn != 0 && sign != turn) {
            why = "a polygon is not convex";
            return false;
        }
        turn = sign;
    }
    if (std::fabs(area2) < 1e-6) {
        why = "a polygon has no area";
        return false;
    }
    out = {};
    for (Point& p : points) {
        p.x += kStoredCentre;
        p.y += kStoredCentre;
    }
    out.low = out.high = points[0];
    for (const Point p : points) {
        out.low = {std::min(out.low.x, p.x), std::min(out.low.y, p.y)};
        out.high = {std::max(out.high.x, p.x), std::max(out.high.y, p.y)};
    }
    out.centre = {(out.low.x + out.high.x) / 2, (out.low.y + out.high.y) / 2};
    for (std::size_t i = 0; i < n; ++i) {
        const Point a = points[i], b = points[(i + 1) % n];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        const Point edge{(b.x - a.x) / length, (b.y - a.y) / length};
        const Point normal = area2 > 0 ? Point{edge.y, -edge.x} : Point{-edge.y, edge.x};
        double low = dot(normal, points[0]), high = low;
        for (const Point p : points) {
            low = std::min(low, dot(normal, p));
            high = std::max(high, dot(normal, p));
        }
        out.normals.push_back(normal);
        out.lows.push_back(low);
        out.highs.push_back(high);
        out.radius = std::max(out.radius, std::hypot(a.x - out.centre.x, a.y - out.centre.y));
    }
    out.points = std::move(points);
    return true;
}

Polygon startLine(int track) {
    const double h = kLineHeights[static_cast<std::size_t>(track - 1)] / 2, w = kLineWidth / 2;
    const double x = kLineCentre.x - kStoredCentre, y = kLineCentre.y - kStoredCentre;
    Polygon line;
    std::string why;
    makePolygon(nlohmann::json{x - w, y - h, x + w, y - h, x + w, y + h, x - w, y + h}, line, why);
    return line;
}

// Whether the replayed kart's body, centred at `at` and turned by the angle whose cosine and
// sine are given, overlaps `poly` (the separating axes of two convex shapes).
bool overlaps(const Polygon& poly, Point at, double cosine, double sine) {
    const double cx = at.x - poly.centre.x, cy = at.y - poly.centre.y;
    const double reach = poly.radius + kKartReach;
    if (cx * cx + cy * cy > reach * reach) return false;
    const Point across{cosine, sine}, ahead{sine, -cosine};
    for (std::size_t i = 0; i < poly.normals.size(); ++i) {
        const Point n = poly.normals[i];
        const double middle = dot(n, at);
        const double extent =
            kKartHalfWidth * std::fabs(dot(across, n)) + kKartHalfLength * std::fabs(dot(ahead, n));
        if (middle - extent > poly.highs[i] || middle + extent < poly.lows[i]) return false;
    }
    for (const auto& [axis, half] :
         {std::pair{across, kKartHalfWidth}, std::pair{ahead, kKartHalfLength}}) {
        double low = dot(axis, poly.points[0]), high = low;
        for (const Point p : poly.points) {
            low = std::min(low, dot(axis, p));
            high = std::max(high, dot(axis, p));
        }
        const double middle = dot(axis, at);
        if (middle - half > high || middle + half < low) return false;
    }
    return true;
}

// Whether the square from `at` to `drift` further along x and y, grown by kArc, lies in `poly`.
bool deepInside(const Polygon& poly, Point at, double drift) {
    for (std::size_t i = 0; i < poly.normals.size(); ++i) {
        const Point n = poly.normals[i];
        const double room = poly.highs[i] - dot(n, at) - drift * std::max(n.x, 0.0) -
                            drift * std::max(n.y, 0.0) - kArc * (std::fabs(n.x) + std::fabs(n.y));
        if (room <= 0) return false;
    }
    return true;
}

// The walls by cells of the world, so a position meets only the few walls near it.
constexpr int kCells = 40;
constexpr double kCellSize = kWorldSize / kCells;

struct Track {
    std::vector<Polygon> walls;
    std::array<std::vector<std::uint16_t>, kCells * kCells> cells;
    // 0 is the start line, 1 to 9 the gates in driving order.
    std::array<Polygon, kGates + 1> marks;
    // By cell, bit m set when a kart centred in it can reach mark m.
    std::array<std::uint16_t, kCells * kCells> nearMarks{};

    static std::size_t cellOf(Point at) {
        return static_cast<std::size_t>(at.y / kCellSize) * kCells +
               static_cast<std::size_t>(at.x / kCellSize);
    }

    bool inWall(Point at, double drift) const {
        if (!(at.x >= 0 && at.x < kWorldSize && at.y >= 0 && at.y < kWorldSize)) return true;
        for (const std::uint16_t w : cells[cellOf(at)]) {
            if (deepInside(walls[w], at, drift)) return true;
        }
        return false;
    }
};

bool readTrack(const std::string& path, int number, Track& track, std::string& why) {
    std::ifstream in(path);
    if (!in) {
        why = path + ": cannot be read";
        return false;
    }
    const nlohmann::json data = nlohmann::json::parse(in, nullptr, false);
    if (data.is_discarded() || !data.is_object()) {
        why = path + ": not a JSON object";
        return false;
    }
    const auto walls = data.find("walls");
    const auto gates = data.find("gates");
    if (walls == data.end() || !walls->is_array() || walls->empty() || walls->size() > 0xffff) {
        why = path + ": walls must be a list of polygons";
        return false;
    }
    if (gates == data.end() || !gates->is_array() || gates->size() != kGates) {
        why = path + ": gates must be nine polygons";
        return false;
    }
    for (const nlohmann::json& stored : *walls) {
        Polygon wall;
        if (!makePolygon(stored, wall, why)) {
            why = path + ": walls: " + why;
            return false;
        }
        track.walls.push_back(std::move(wall));
    }
    for (std::size_t k = 0; k < kGates; ++k) {
        if ((*gates)[k].size() != 8 || !makePolygon((*gates)[k], track.marks[k + 1], why)) {
            why = path + ": gate " + std::to_string(k + 1) + ": " +
                  (why.empty() ? "not four vertices" : why);
            return false;
        }
    }
    track.marks[0] = startLine(number);
    // Every cell that a box (grown by `margin`) meets.
    const auto forCells = [](const Polygon& poly, double margin, const auto& visit) {
        const auto cell = [](double v) {
            return static_cast<int>(std::clamp(std::floor(v / kCellSize), 0.0, kCells - 1.0));
        };
        for (int row = cell(poly.low.y - margin); row <= cell(poly.high.y + margin); ++row) {
            for (int column = cell(poly.low.x - margin); column <= cell(poly.high.x + margin);
                 ++column) {
                visit(static_cast<std::size_t>(row * kCells + column));
            }
        }
    };
    for (std::size_t w = 0; w < track.walls.size(); ++w) {
        forCells(track.walls[w], 0,
                 [&](std::size_t c) { track.cells[c].push_back(static_cast<std::uint16_t>(w)); });
    }
    for (std::size_t m = 0; m < track.marks.size(); ++m) {
        forCells(track.marks[m], kKartReach, [&](std::size_t c) {
            track.nearMarks[c] = static_cast<std::uint16_t>(track.nearMarks[c] | 1u << m);
        });
    }
    return true;
}

// One value of a race file as the game reads it (strtod): the digits as a whole number over a
// power of ten, both exact, rounded once, is the same double.
bool readValue(std::string_view text, std::size_t& at, double& value) {
    const std::size_t start = at;
    const bool negative = at < text.size() && text[at] == '-';
    if (negative) ++at;
    std::int64_t digits = 0;
    int count = 0, decimals = 0;
    bool point = false;
    for (; at < text.size() && text[at] != ','; ++at) {
        const char c = text[at];
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            digits = digits * 10 + (c - '0');
            ++count;
            if (point) ++decimals;
        } else {
            return false;
        }
        if (count > 15) {
            // Longer than any value the game writes; read it the long way.
            for (; at < text.size() && text[at] != ','; ++at) {
            }
            const auto [end, error] = std::from_chars(text.data() + start, text.data() + at, value);
            if (error != std::errc() || end != text.data() + at) return false;
            ++at;
            return true;
        }
    }
    if (count == 0 || at == text.size()) return false;
    ++at;  // the comma
    static constexpr std::array<double, 16> kTens{1,   1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                  1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    value = static_cast<double>(digits) / kTens[static_cast<std::size_t>(decimals)];
    if (negative) value = -value;
    return true;
}

}  // namespace

struct RaceCheck::Tracks {
    std::array<Track, kTracks> tracks;
};

RaceCheck::RaceCheck(std::unique_ptr<Tracks> tracks) : tracks_(std::move(tracks)) {}
RaceCheck::~RaceCheck() = default;

std::unique_ptr<RaceCheck> RaceCheck::load(const std::string& tracksDir, std::string& why) {
    auto tracks = std::make_unique<Tracks>();
    for (int t = 1; t <= kTracks; ++t) {
        const std::string path = tracksDir + "/track" + std::to_string(t) + ".json";
        if (!readTrack(path, t, tracks->tracks[static_cast<std::size_t>(t - 1)], why)) {
            return nullptr;
        }
    }
    return std::unique_ptr<RaceCheck>(new RaceCheck(std::move(tracks)));
}

std::optional<std::string> RaceCheck::problem(std::string_view recording,
                                              const RaceClaim& claim) const {
    if (claim.track < 1 || claim.track > kTracks || claim.startSide < 1 ||
        claim.startSide > static_cast<int>(kGridSlots.size()) || claim.laps < 1 ||
        claim.timeTenths < 0) {
        return "race claim out of range";
    }
    const Track& track = tracks_->tracks[static_cast<std::size_t>(claim.track - 1)];
    if (recording.empty() || recording.back() != '/') return "race file must end with /";
    const std::string_view values = recording.substr(0, recording.size() - 1);

    Point at = kGridSlots[static_cast<std::size_t>(claim.startSide - 1)];
    double cosine = std::cos(kGridRotation * kPi / 180), sine = std::sin(kGridRotation * kPi / 180);
    // An overlap the kart stands in at the start began before the race and is never counted.
    std::array<bool, kGates + 1> touching{};
    for (std::size_t m = 0; m < touching.size(); ++m) {
        touching[m] = overlaps(track.marks[m], at, cosine, sine);
    }
    int gate = kGates;  // the last gate passed in order; the first crossing needs none
    int crossings = 0;
    int frame = 0, finish = 0;
    std::int64_t samples = 0;

    std::size_t i = 0;
    // Past this frame the file holds more than the time sent leaves room for.
    const std::int64_t lastFrame =
        claim.timeTenths * kFramesPerTenth + kFramesPerTenth - 1 + kLateFrames + kMaxRunOutFrames;
    while (i < values.size()) {
        if (frame > lastFrame) return "timer does not match the race file";
        double dx = 0, dy = 0, rotation = 0, speed = 0;
        if (!readValue(values, i, dx) || !readValue(values, i, dy) ||
            !readValue(values, i, rotation) || !readValue(values, i, speed)) {
            return "race file holds a malformed value";
        }
        ++samples;
        const int frames = samples <= kOneFrameSamples ? 1 : 3;
        double reach = 2 * kCut;
        for (int f = 1; f <= frames; ++f) {
            reach += std::min(kTopSpeed, kWallJolt + kMaxAccel * (frame + f));
        }
        if (dx * dx + dy * dy > reach * reach) return "race file moves faster than a kart can";
        // The replay turns the kart to the sample's rotation as it starts the sample; the angle
        // is worked out only when the kart comes near a gate or the line.
        bool turned = false;
        for (int f = 0; f < frames; ++f) {
            ++frame;
            if (frames == 1) {
                at.x += dx;
                at.y += dy;
            } else {
                at.x += dx / 3;
                at.y += dy / 3;
            }
            if (track.inWall(at, kCut * static_cast<double>(samples))) {
                return "race file drives through a wall";
            }
            if (finish) continue;
            const unsigned near = track.nearMarks[Track::cellOf(at)];
            if (near && !turned) {
                cosine = std::cos(rotation * kPi / 180);
                sine = std::sin(rotation * kPi / 180);
                turned = true;
            }
            // The gates in driving order, then the line, as the race counts them: a gate only
            // right after the one before it, the line only after gate 9.
            for (int m = 1; m <= kGates + 1; ++m) {
                const std::size_t mark = static_cast<std::size_t>(m % (kGates + 1));
                const bool now =
                    (near >> mark & 1u) && overlaps(track.marks[mark], at, cosine, sine);
                const bool began = now && !touching[mark];
                touching[mark] = now;
                if (!began) continue;
                if (mark != 0) {
                    if (gate == m - 1) gate = m;
                } else if (gate == kGates) {
                    gate = 0;
                    if (++crossings > claim.laps) finish = frame;
                }
            }
        }
        if (finish && frame - finish > kMaxRunOutFrames) {
            return "race file goes on long after its finish";
        }
    }
    if (!finish) return "race file does not finish its laps";
    const std::int64_t first = claim.timeTenths * kFramesPerTenth;
    if (finish < first - kEarlyFrames || finish > first + kFramesPerTenth - 1 + kLateFrames) {
        return "timer does not match the race file";
    }
    return std::nullopt;
}

}  // namespace brimble::server
