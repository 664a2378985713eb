// Whether a kart can be driven round a gate. The race stops a kart whose front strip (x -8 to 8,
// y -22 to -15 about its centre at rotation 0) meets a wall and counts a gate when its box (x -12
// to 12, y -22 to 22) meets it. The middle of the strip's back edge never enters a wall, and the
// box holds the disc of 7 about that point, so a kart that misses a gate keeps that point 7 off
// it. A gate is sealed when the walls and the gate grown by 7 leave the point no way from the
// centre line before the gate to the centre line after it.
#pragma once

#include <vector>

#include "geometry.h"

namespace brimble::trackdata::test {

constexpr double kBoxReachPastStrip = 7;

// One flag per gate: true when a way leads round it. All gates stand at once, so on a loop a
// gate is reported only if it is open itself (or every other gate is too). Worked out on a
// raster of unit cells that blocks a cell only when all of it is blocked, so a gate it calls
// sealed is sealed.
std::vector<bool> gatesDrivenRound(const std::vector<Poly>& walls, const std::vector<Poly>& gates,
                                   const std::vector<Pt>& centre);

}  // namespace brimble::trackdata::test
