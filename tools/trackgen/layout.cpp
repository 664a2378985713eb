/*
 * Turns a JSON layout file into a Layout, or into one error message that names the path.
 * readLayout opens the file and parses the text, then parse walks the keys and fills the struct.
 * The small readers check the values and throw Bad, which carries the name of the key up to
 * readLayout. Scalar defaults come from the member initialisers of Layout, and stored coordinates
 * are converted to world units as they are read.
 */
#include "layout.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace trackgen {

namespace {

using nlohmann::json;

// Layout files are written by hand: every mistake is reported with the key it concerns.
struct Bad : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A missing required key arrives here as a null value and fails with the same message as one of
// the wrong type.
double number(const json& j, const std::string& what) {
    if (!j.is_number()) throw Bad(what + " must be a number");
    return j.get<double>();
}

// Further elements are ignored, which lets a corner [x, y, radius, width] or a bridge [x, y,
// rotation] be passed whole.
Vec point(const json& j, const std::string& what) {
    if (!j.is_array() || j.size() < 2) throw Bad(what + " must be [x, y]");
    return {number(j[0], what), number(j[1], what)};
}

// Stored coordinates of a road polygon are a quarter of world size about the carrier's centre.
Vec roadWorld(Vec stored) {
    // Stored (-250, 100) becomes (0, 1400).
    return {1000 + 4 * stored.x, 1000 + 4 * stored.y};
}
Vec wallWorld(Vec stored) {
    // Walls are stored at full size about the same centre, so (-250, 100) becomes (750, 1100).
    return {1000 + stored.x, 1000 + stored.y};
}

// The points keep their order, so the winding is whatever the layout gives.
Ring ring(const json& j, const std::string& what, Vec (*toWorld)(Vec)) {
    if (!j.is_array() || j.size() < 3) throw Bad(what + " must list at least 3 points");
    Ring r;
    for (const json& p : j) r.push_back(toWorld(point(p, what)));
    return r;
}

Vec same(Vec v) {
    return v;
}

// Only an absent key yields the fallback; a key that is present but null or text throws.
double get(const json& j, const char* key, double fallback) {
    return j.contains(key) ? number(j[key], key) : fallback;
}

Layout parse(const json& j) {
    Layout l;
    if (!j.is_object()) throw Bad("a layout is a JSON object");
    // A required key, like start_sensor_height below. A fraction is cut off: 2.9 reads as 2.
    l.track = static_cast<int>(number(j.value("track", json()), "track"));
    l.theme = j.value("theme", "");
    l.character = j.value("character", "");
    if (j.contains("ground")) {
        const json& g = j["ground"];
        if (!g.is_array() || g.size() != 3) throw Bad("ground must be [r, g, b]");
        for (int i = 0; i < 3; ++i) l.ground[i] = static_cast<int>(number(g[i], "ground"));
    }
    l.width = get(j, "width", l.width);
    l.margin = get(j, "margin", l.margin);
    l.wallTolerance = get(j, "wall_tolerance", l.wallTolerance);
    l.arcStep = get(j, "arc_step", l.arcStep);
    l.outerStep = get(j, "outer_step", l.outerStep);
    l.roadGrid = get(j, "road_grid", l.roadGrid);
    l.roadGridOffset = get(j, "road_grid_offset", l.roadGridOffset);
    l.wallCut = get(j, "wall_cut", l.wallCut);
    l.startSensorHeight = number(j.value("start_sensor_height", json()), "start_sensor_height");
    l.gateOverhang = get(j, "gate_overhang", l.gateOverhang);
    l.gateThickness = get(j, "gate_thickness", l.gateThickness);

    if (!j.contains("centre_line") || !j["centre_line"].is_array())
        throw Bad("centre_line must list the corners [x, y, radius, width?]");
    for (const json& c : j["centre_line"]) {
        if (!c.is_array() || c.size() < 3)
            throw Bad("a centre_line corner is [x, y, radius, width?]");
        // A corner without a width takes l.width, so the width key has to be read before this
        // loop.
        l.corners.push_back({.at = point(c, "centre_line"),
                             .radius = number(c[2], "corner radius"),
                             .width = c.size() > 3 ? number(c[3], "corner width") : l.width});
    }
    if (l.corners.size() < 3) throw Bad("centre_line needs at least 3 corners");

    for (const json& p : j.value("road_pins", json::array())) {
        RoadPin pin;
        pin.index = static_cast<int>(number(p.value("index", json()), "road pin index"));
        pin.polygon = ring(p.value("polygon", json()), "road pin polygon", roadWorld);
        const json &e = p.value("entry", json()), &x = p.value("exit", json());
        if (!e.is_array() || e.size() != 2 || !x.is_array() || x.size() != 2)
            throw Bad("a road pin names its entry and exit chords as [left, right]");
        pin.entryLeft = roadWorld(point(e[0], "entry")),
        pin.entryRight = roadWorld(point(e[1], "entry"));
        pin.exitLeft = roadWorld(point(x[0], "exit")),
        pin.exitRight = roadWorld(point(x[1], "exit"));
        l.roadPins.push_back(pin);
    }
    for (const json& p : j.value("wall_pins", json::array()))
        l.wallPins.push_back(
            {.index = static_cast<int>(number(p.value("index", json()), "wall pin index")),
             .polygon = ring(p.value("polygon", json()), "wall pin polygon", wallWorld)});
    // Bounds are already in world units, hence same; the default square has its middle at (1000,
    // 1000).
    l.bounds = j.contains("bounds") ? ring(j["bounds"], "bounds", same)
                                    : Ring{{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}};
    if (j.contains("gates")) {
        for (const json& g : j["gates"]) l.fixedGates.push_back(ring(g, "gate", wallWorld));
        if (l.fixedGates.size() != 9) throw Bad("gates must list nine polygons");
    }
    // An empty list fails too, so an empty gateAt means the key is absent and buildGates spaces
    // the gates evenly. buildGates looks at fixedGates first, so gate_at has no effect beside
    // gates.
    if (j.contains("gate_at")) {
        for (const json& s : j["gate_at"]) l.gateAt.push_back(number(s, "gate_at"));
        if (l.gateAt.size() != 9) throw Bad("gate_at must list nine distances");
    }
    // With a centre line of 5100 and 300 at either end, evenly spaced gates stand (5100 - 600) / 8
    // = 562.5 apart.
    l.gateFirst = get(j, "gate_first", l.gateFirst);
    l.gateLast = get(j, "gate_last", l.gateLast);
    for (const json& b : j.value("bridges", json::array())) {
        if (!b.is_array() || b.size() != 3) throw Bad("a bridge is [x, y, rotation]");
        l.bridges.push_back({.centre = point(b, "bridge"), .rotation = number(b[2], "bridge")});
    }
    return l;
}

}  // namespace

std::optional<Layout> readLayout(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot open " + path;
        return std::nullopt;
    }
    // The false makes bad syntax come back as a discarded value instead of an exception.
    json j = json::parse(in, nullptr, false);
    if (j.is_discarded()) {
        error = path + " is not valid JSON";
        return std::nullopt;
    }
    try {
        return parse(j);
    } catch (const Bad& e) {
        error = path + ": " + e.what();
    } catch (const json::exception& e) {
        // The JSON library throws this itself, for example when theme is a number or a road pin is
        // not an object.
        error = path + ": " + e.what();
    }
    return std::nullopt;
}

}  // namespace trackgen
