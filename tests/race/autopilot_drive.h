// Drives a race with the computer driver through the player's own inputs (the keys bound to
// the hold areas and the nitro button), frame by frame.
#pragma once

#include "race/computerplayer.h"
#include "race/race_support.h"

namespace brimble::test {

// Runs frames until the race scene is left or maxFrames pass; returns the frames run.
inline int autopilotRace(TestRace& r, race::DriverSkill skill, int maxFrames) {
    return race::driveRaceToEnd(r.t.pf(), maxFrames, skill);
}

}  // namespace brimble::test
