// Start-up, run once per launch before any screen exists: the root group, the globals with
// their start values, the seeded random generator, the nine sounds, the profile defaults
// written row by row when a row's trigger key is missing, one save of the profile, the key
// routing, and the move to the first screen "menu".
#pragma once

#include <string>
#include <vector>

#include "shell/game.h"

namespace brimble::shell {

void startUp(Game& game);

// The profile's default rows in the order start-up writes them. A row is written whole when
// its trigger key was missing at the start of start-up, and never completed otherwise.
struct ProfileDefault {
    std::string key;
    Value value;
    bool randomPaintJob = false;  // a whole number from 1 to 5 drawn at start-up
};
struct ProfileRow {
    std::string trigger;
    std::vector<ProfileDefault> keys;
};
const std::vector<ProfileRow>& profileRows();

// Writes the rows whose trigger is missing; returns how many keys it stored.
int writeProfileDefaults(platform::SaveBox& profile, platform::Random& random);

// The hardware-key routing: "back" down runs backFunc; back and menu are always handled, so
// the device never closes the game on back; the volume keys and the rest are left to it.
bool onKeyEvent(Game& game, const platform::KeyEvent& event);

}  // namespace brimble::shell
