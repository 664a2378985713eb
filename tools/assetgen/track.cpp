#include "track.h"

#include "race/trackworld.h"
#include "shell/assets.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace brimble::assetgen {

namespace {

// Scenery is the art's; names are the game's (the leaderboards list them too); ground
// colours and bridges are the race's.
constexpr Scenery kScenery[8] = {Scenery::Meadow, Scenery::City,  Scenery::River,  Scenery::Pines,
                                 Scenery::Park,   Scenery::Marsh, Scenery::Quarry, Scenery::Canyon};

std::vector<Bridge> bridgesOf(int track) {
    std::vector<Bridge> out;
    for (const race::BridgePlace& b : race::bridgesOf(track)) out.push_back({b.x, b.y, b.rotation});
    return out;
}

std::vector<Polygon> readPolygons(const nlohmann::json& j, const char* key, double scale,
                                  const std::string& file) {
    std::vector<Polygon> out;
    if (!j.contains(key) || !j[key].is_array())
        throw std::runtime_error(file + ": no \"" + key + "\" list of polygons");
    for (const auto& p : j[key]) {
        if (!p.is_array() || p.size() < 6 || p.size() % 2)
            throw std::runtime_error(file + ": a \"" + key + "\" polygon is not x, y pairs");
        Polygon poly;
        for (const auto& v : p) poly.push_back(1000 + scale * v.get<double>());
        out.push_back(std::move(poly));
    }
    return out;
}

// A rounded ring through the start line, driven anticlockwise on the screen like the real
// tracks: west along the bottom straight, north, east along the top, south to the line.
void placeholderRing(TrackData& t) {
    const double cx = 1000, cy = 1000, hx = 560, hy = 435, corner = 260, width = 240;
    std::vector<std::pair<double, double>> centre;
    auto arc = [&](double ox, double oy, double from, double to) {
        for (int i = 0; i <= 12; ++i) {
            double a = (from + (to - from) * i / 12.0) * M_PI / 180;
            centre.push_back({ox + corner * std::cos(a), oy + corner * std::sin(a)});
        }
    };
    // Corners clockwise on the screen (y down): bottom right, bottom left, top left, top right.
    arc(cx + hx - corner, cy + hy - corner, 0, 90);
    arc(cx - hx + corner, cy + hy - corner, 90, 180);
    arc(cx - hx + corner, cy - hy + corner, 180, 270);
    arc(cx + hx - corner, cy - hy + corner, 270, 360);
    size_t n = centre.size();
    std::vector<std::pair<double, double>> inner(n), outer(n);
    for (size_t i = 0; i < n; ++i) {
        auto [x, y] = centre[i];
        auto [px, py] = centre[(i + n - 1) % n];
        auto [nx, ny] = centre[(i + 1) % n];
        double dx = nx - px, dy = ny - py, len = std::hypot(dx, dy);
        double ox = dy / len, oy = -dx / len;  // points away from the ring's centre
        if (ox * (x - cx) + oy * (y - cy) < 0) ox = -ox, oy = -oy;
        inner[i] = {x - ox * width / 2, y - oy * width / 2};
        outer[i] = {x + ox * width / 2, y + oy * width / 2};
    }
    for (size_t i = 0; i < n; ++i) {
        size_t j = (i + 1) % n;
        t.road.push_back({outer[i].first, outer[i].second, outer[j].first, outer[j].second,
                          inner[j].first, inner[j].second, inner[i].first, inner[i].second});
    }
    // Walls: the island inside the ring and the margin outside it, 60 units off the road. The
    // outer margin is one ring with the ring's outline as a hole (opposite winding).
    auto offset = [&](const std::vector<std::pair<double, double>>& edge, double by) {
        Polygon p;
        for (auto [x, y] : edge) {
            double dx = x - cx, dy = y - cy, len = std::hypot(dx, dy);
            p.push_back(x + dx / len * by);
            p.push_back(y + dy / len * by);
        }
        return p;
    };
    t.walls.push_back(offset(inner, -60));
    Polygon hole = offset(outer, 60);
    t.walls.push_back({2, 2, 1998, 2, 1998, 1998, 2, 1998});
    Polygon reversed;
    for (size_t i = hole.size(); i >= 2; i -= 2) {
        reversed.push_back(hole[i - 2]);
        reversed.push_back(hole[i - 1]);
    }
    t.walls.push_back(reversed);
    t.placeholder = true;
}

}  // namespace

Theme themeOf(int track) {
    const race::TrackLook& ground = race::trackLook(track);
    return {kScenery[track - 1], Rgb{ground.r / 255.0, ground.g / 255.0, ground.b / 255.0},
            shell::trackName(track)};
}

TrackData loadTrack(const std::filesystem::path& dir, int track) {
    TrackData t;
    t.number = track;
    t.theme = themeOf(track);
    t.bridges = bridgesOf(track);
    std::filesystem::path file = dir / ("track" + std::to_string(track) + ".json");
    if (dir.empty() || !std::filesystem::exists(file)) {
        placeholderRing(t);
        return t;
    }
    std::ifstream in(file);
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object())
        throw std::runtime_error(file.string() + ": not a JSON object");
    // The data may name its look; the names the art knows override the track's default.
    static const std::pair<const char*, Scenery> kNamed[] = {
        {"grassland", Scenery::Meadow}, {"city", Scenery::City},     {"meadow", Scenery::River},
        {"forest", Scenery::Pines},     {"park", Scenery::Park},     {"marsh", Scenery::Marsh},
        {"quarry", Scenery::Quarry},    {"desert", Scenery::Canyon},
    };
    if (j.contains("theme") && j["theme"].is_string())
        for (auto [name, scenery] : kNamed)
            if (j["theme"].get<std::string>() == name) t.theme.scenery = scenery;
    t.road = readPolygons(j, "road", 4, file.string());
    t.walls = readPolygons(j, "walls", 1, file.string());
    t.gates = readPolygons(j, "gates", 1, file.string());
    return t;
}

}  // namespace brimble::assetgen
