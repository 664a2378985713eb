// The computer driver at the controls of the player's kart: each frame it looks at the race
// and presses the same keys a player would (left and right for the hold areas, space for the
// nitro button). Used by the drive recorder and by tests that drive whole races.
#pragma once

#include <functional>

#include "platform/input.h"
#include "platform/platform.h"
#include "race/autopilot.h"
#include "race/game.h"

namespace brimble::race {

class ComputerPlayer {
  public:
    ComputerPlayer(int track, DriverSkill skill);
    // Queues this frame's key presses for a race that is running; nitros beyond `nitros` are
    // never fired.
    void press(platform::Input& input, const RaceScene& race, int nitros);

  private:
    Autopilot pilot_;
    const char* held_ = nullptr;
};

// Drives the race with the computer player at the player's keys: runs frames until a race
// scene ("game" or "game2") has come and gone, at most maxFrames; returns the frames run.
int driveRaceToEnd(platform::Platform& platform, int maxFrames, DriverSkill skill = {});
// The same as a step to run before each frame: it drives every race that comes on show.
std::function<void()> autopilotStep(platform::Platform& platform, DriverSkill skill = {});

}  // namespace brimble::race
