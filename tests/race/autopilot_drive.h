// Drives a race with the computer driver through the player's own inputs (the keys bound to
// the hold areas and the nitro button), frame by frame.
#pragma once

#include "race/computerplayer.h"
#include "race/race_support.h"

namespace brimble::test {

// Runs frames until the race scene is left or maxFrames pass; returns the frames run.
inline int autopilotRace(TestRace& r, race::DriverSkill skill, int maxFrames) {
    race::ComputerPlayer player(r.race().track, skill);
    int frames = 0;
    while (frames < maxFrames && r.t.pf().scenes.current() == "game") {
        player.press(r.t.pf().input, r.race(), r.race().drv.nitros);
        r.t.pf().frame();
        ++frames;
    }
    return frames;
}

}  // namespace brimble::test
