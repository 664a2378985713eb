// The loaders read tracks/track<N>.json in dataDir() (BRIMBLE_DATA_DIR at run time when set, else
// the installed game's share/brimble, or the source tree's data/ for programs in the build
// tree). Each file is parsed once per process; every loader call still builds a fresh set from
// the parsed numbers. A missing or malformed file leaves its track empty, with one line on
// stderr, rather than stopping the game.
#include "trackdata/shapes.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace brimble::trackdata {

namespace {

constexpr double kDensity = 2;
constexpr char kRoadBody[] = "track1";
constexpr char kWallBody[] = "track1hit";
constexpr char kGateBody[] = "trackCP1";
constexpr char kBridgeBody[] = "bridge";

// The rails along the bridge picture's top and bottom edges, about its centre at rotation 0.
const std::vector<std::vector<double>>& bridgeRails() {
    static const std::vector<std::vector<double>> rails{
        {38, -119, -42, -122, -40, -145, 38, -145, 53, -138, 52, -119},
        {53, 126, 39, 134, -41, 133, -42, 113, 40, 108, 54, 109},
    };
    return rails;
}

using Polygons = std::vector<std::vector<double>>;

// Empty when `j` is not a list of polygons of 3 to 8 finite vertices (with `vertices` set,
// exactly that many); `why` then says what is wrong.
bool readPolygons(const nlohmann::json& j, size_t vertices, Polygons& out, std::string& why) {
    if (!j.is_array()) return why = "not a list of polygons", false;
    for (const nlohmann::json& p : j) {
        if (!p.is_array() || p.size() % 2 != 0 || p.size() < 6 || p.size() > 16 ||
            (vertices && p.size() != 2 * vertices))
            return why = "a polygon is not a list of x, y pairs of 3 to 8 vertices", false;
        std::vector<double> poly;
        for (const nlohmann::json& v : p) {
            if (!v.is_number() || !std::isfinite(v.get<double>()))
                return why = "a coordinate is not a finite number", false;
            poly.push_back(v.get<double>());
        }
        out.push_back(std::move(poly));
    }
    return true;
}

const TrackData& track(int n) {
    static const std::array<TrackData, kTracks> tracks = [] {
        std::array<TrackData, kTracks> all;
        const std::string dir = dataDir();
        for (int t = 1; t <= kTracks; ++t)
            all[size_t(t - 1)] = readTrackData(dir + "/tracks/track" + std::to_string(t) + ".json");
        return all;
    }();
    static const TrackData none;
    return n >= 1 && n <= kTracks ? tracks[size_t(n - 1)] : none;
}

ShapeSet makeSet(const char* body, const Polygons& polygons, std::optional<double> scale) {
    const double k = scale.value_or(1);
    ShapeSet set;
    std::vector<ShapeFixture>& fixtures = set.data[body];
    for (const std::vector<double>& p : polygons) {
        ShapeFixture f{.density = kDensity,
                       .friction = 0,
                       .bounce = 0,
                       .categoryBits = 1,
                       .maskBits = 65535,
                       .shape = p};
        for (double& v : f.shape) v *= k;
        fixtures.push_back(std::move(f));
    }
    return set;
}

}  // namespace

TrackData readTrackData(const std::string& path) {
    auto refuse = [&](const std::string& why) {
        std::fprintf(stderr, "trackdata: %s: %s; the track has no shapes\n", path.c_str(),
                     why.c_str());
        return TrackData{};
    };
    std::ifstream in(path);
    if (!in) return refuse("cannot be read");
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return refuse("is not a JSON object");
    TrackData d;
    std::string why;
    if (!readPolygons(j.value("road", nlohmann::json()), 0, d.road, why))
        return refuse("road: " + why);
    if (!readPolygons(j.value("walls", nlohmann::json()), 0, d.walls, why))
        return refuse("walls: " + why);
    if (!readPolygons(j.value("gates", nlohmann::json()), 4, d.gates, why))
        return refuse("gates: " + why);
    if (d.gates.size() != kGates) return refuse("needs nine gates");
    if (j.contains("centerline")) {
        const nlohmann::json& c = j["centerline"];
        if (!c.is_array()) return refuse("centerline is not a list");
        for (const nlohmann::json& p : c) {
            if (!p.is_array() || p.size() != 3 || !p[0].is_number() || !p[1].is_number() ||
                !p[2].is_number())
                return refuse("a centerline point is not [x, y, width]");
            d.centreline.push_back(
                {.x = p[0].get<double>(), .y = p[1].get<double>(), .width = p[2].get<double>()});
        }
    }
    return d;
}

// An installed game (<prefix>/bin/brimble) reads <prefix>/share/brimble, from whatever folder it
// is started; the source tree's data/ serves only programs inside the build tree, so an
// installed game never quietly reads the tree it was built from.
std::string dataDir() {
    namespace fs = std::filesystem;
    const char* env = std::getenv("BRIMBLE_DATA_DIR");
    if (env && *env) return env;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return BRIMBLE_DATA_DIR;
    const fs::path installed = (exe.parent_path() / BRIMBLE_SHARE_FROM_BIN).lexically_normal();
    if (fs::is_directory(installed / "tracks", ec)) return installed.string();
    const fs::path build = fs::weakly_canonical(BRIMBLE_BUILD_DIR, ec);
    const fs::path rest = exe.lexically_relative(build);
    if (!ec && !rest.empty() && *rest.begin() != "..") return BRIMBLE_DATA_DIR;
    return installed.string();
}

const std::vector<ShapeFixture>& ShapeSet::get(const std::string& name) const {
    static const std::vector<ShapeFixture> none;
    auto it = data.find(name);
    return it == data.end() ? none : it->second;
}

ShapeSet MaskModule::physicsData(std::optional<double> scale) const {
    const TrackData& d = trackdata::track(track);
    return d.road.empty() ? ShapeSet{} : makeSet(kRoadBody, d.road, scale);
}

ShapeSet HitModule::physicsDatahit(std::optional<double> scale) const {
    const TrackData& d = trackdata::track(track);
    return d.walls.empty() ? ShapeSet{} : makeSet(kWallBody, d.walls, scale);
}

ShapeSet CpModule::gate(int k, std::optional<double> scale) const {
    const TrackData& d = trackdata::track(track);
    if (k < 1 || k > kGates || d.gates.size() != kGates) return {};
    return makeSet(kGateBody, {d.gates[size_t(k - 1)]}, scale);
}

ShapeSet BridgeModule::physicsDataBridge(std::optional<double> scale) const {
    return makeSet(kBridgeBody, bridgeRails(), scale);
}

MaskModule trackMask(int track) {
    return {track};
}
HitModule trackHit(int track) {
    return {track};
}
CpModule trackCp(int track) {
    return {track};
}

const std::vector<CentrePoint>& trackCentreline(int track) {
    return trackdata::track(track).centreline;
}

}  // namespace brimble::trackdata
