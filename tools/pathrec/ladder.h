// The difficulty ladder of the computer karts: per kart 1 to 8, the upgrades it races with and
// the skill of its driver, and per grid slot 2 to 4 the line its karts keep. Kart 1 is the
// gentlest, kart 8 the fastest.
#pragma once

#include "race/autopilot.h"

namespace brimble::pathrec {

struct Rung {
    int engine, tyres, nitros;
    race::DriverSkill skill;
};

const Rung& rung(int kart);

// The driver of `kart` on grid `slot`: the rung's skill on the slot's own line.
race::DriverSkill driverFor(int kart, int slot);

}  // namespace brimble::pathrec
