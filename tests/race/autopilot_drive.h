// Drives a race with the computer driver through the player's own inputs (the keys bound to
// the hold areas and the nitro button), frame by frame.
#pragma once

#include "race/autopilot.h"
#include "race/race_support.h"

namespace brimble::test {

std::vector<std::pair<double, double>> centreLineOf(int track);

// Runs frames until the race scene is left or maxFrames pass; returns the frames run.
inline int autopilotRace(TestRace& r, race::DriverSkill skill, int maxFrames) {
    std::vector<race::Point> line;
    for (auto [x, y] : centreLineOf(r.race().track)) line.push_back({x, y});
    race::Autopilot pilot(line, skill);
    auto& input = r.t.pf().input;
    const char* held = nullptr;
    int frames = 0;
    while (frames < maxFrames && r.t.pf().scenes.current() == "game") {
        auto& race = r.race();
        if (race.started && !race.drv.finished) {
            auto in = pilot.drive(race.carVisible->x, race.carVisible->y, race.drv.h, race.drv.s,
                                  race.drv.nitrosFired < race.drv.nitros);
            const char* want = in.steer > 0 ? "right" : in.steer < 0 ? "left" : nullptr;
            if (want != held) {
                if (held) input.pushKey(held, false);
                if (want) input.pushKey(want, true);
                held = want;
            }
            if (in.nitro && !race.drv.nitroRunning) {
                input.pushKey("space", true);
                input.pushKey("space", false);
            }
        }
        r.t.pf().frame();
        ++frames;
    }
    return frames;
}

}  // namespace brimble::test
