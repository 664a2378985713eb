// The computer driver at the controls of the player's kart: each frame it looks at the race
// and presses the same keys a player would (left and right for the hold areas, space for the
// nitro button). Used by the drive recorder and by tests that drive whole races.
#pragma once

#include "platform/input.h"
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

}  // namespace brimble::race
