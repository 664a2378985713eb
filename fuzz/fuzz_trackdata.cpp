// Track data: the input is a track's JSON file. What readTrackData accepts goes where the race
// takes it: the road (at the race's scale 4), the walls and the nine gates become sensor bodies
// of the real physics, a kart-sized body drives along the centre line through them while the
// world steps, and the computer driver steers by that centre line.
#include <cmath>
#include <filesystem>

#include "platform/display.h"
#include "platform/physics.h"
#include "race/autopilot.h"
#include "support.h"
#include "trackdata/shapes.h"

namespace {

using namespace brimble;

constexpr double kRoadScale = 4;  // the race loads the road at scale 4, the rest at 1
constexpr int kDriveFrames = 60;

bool wellFormed(const std::vector<std::vector<double>>& polygons, size_t vertices) {
    for (const auto& p : polygons) {
        if (p.size() % 2 != 0 || p.size() < 6 || p.size() > 16) return false;
        if (vertices && p.size() != 2 * vertices) return false;
        for (double v : p)
            if (!std::isfinite(v)) return false;
    }
    return true;
}

std::vector<platform::FixtureDef> fixtures(const std::vector<std::vector<double>>& polygons,
                                           double scale) {
    std::vector<platform::FixtureDef> out;
    for (const auto& p : polygons) {
        platform::FixtureDef f{.density = 2, .shape = p};
        for (double& v : f.shape) v *= scale;
        out.push_back(std::move(f));
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path file = fuzz::freshFolder("track") / "track.json";
    fuzz::writeFile(file, std::string_view(reinterpret_cast<const char*>(data), size));
    const trackdata::TrackData track = trackdata::readTrackData(file.string());

    // Either nothing, or nine four-cornered gates and polygons of 3 to 8 finite vertices.
    const bool empty = track.road.empty() && track.walls.empty() && track.gates.empty() &&
                       track.centreline.empty();
    fuzz::check(empty || track.gates.size() == trackdata::kGates);
    fuzz::check(wellFormed(track.road, 0) && wellFormed(track.walls, 0) &&
                wellFormed(track.gates, 4));
    if (empty) return 0;

    platform::Display display;
    platform::Physics physics(display);
    physics.start();
    platform::Obj world = display.newGroup(display.stage());
    int begins = 0, ends = 0;
    physics.setCollisionListener(
        [&](const platform::Collision& c) {
            (c.phase == platform::CollisionPhase::Began ? begins : ends) += 1;
        },
        1);
    auto carrier = [&](const std::vector<platform::FixtureDef>& set) {
        if (set.empty()) return;
        platform::Obj c =
            display.newRect(world, {.x = 1000, .y = 1000, .width = 2000, .height = 2000});
        physics.addBody(
            c, {.type = platform::BodyType::Dynamic, .fixtures = set, .collisionGroup = -1});
        physics.setSensor(c, true);
    };
    carrier(fixtures(track.road, kRoadScale));
    carrier(fixtures(track.walls, 1));
    for (const auto& gate : track.gates) carrier(fixtures({gate}, 1));

    platform::Obj kart = display.newRect(world, {.x = 1440, .y = 1475, .width = 24, .height = 44});
    physics.addBody(kart, {.fixtures = {{.shape = {-12, -22, 12, -22, 12, 22, -12, 22}}},
                           .isSensor = true,
                           .collisionGroup = -3});

    std::vector<race::Point> line;
    for (const auto& c : track.centreline) line.push_back({c.x, c.y, c.width});
    race::Autopilot pilot(line, {});
    double heading = 270;
    for (int f = 0; f < kDriveFrames; ++f) {
        if (!line.empty()) {
            const race::Point& p = line[static_cast<size_t>(f) % line.size()];
            kart->x = p.x;
            kart->y = p.y;
        }
        race::DriverInput in = pilot.drive(kart->x, kart->y, heading, 8, f % 2 == 0);
        fuzz::check(in.steer >= -1 && in.steer <= 1);
        heading += in.steer * 10.5;
        physics.step(1000.0 / 30);
    }
    fuzz::check(ends <= begins);
    return 0;
}
