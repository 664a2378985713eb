// PaintHue: kart 1..9 by paint job 1..5 -> the hue rotation in degrees that repaints the
// kart's picture. The one table every screen that shows a kart uses.
#pragma once

#include "platform/value.h"

namespace brimble::race {

// Numbers outside the table (only a game server could send them) get 0: the kart as drawn.
double PaintHue(int kart, int paintJob);
// Kart and paint job as they arrive from a race list or the online hand-off: texts or numbers.
double PaintHue(const platform::Value& kart, const platform::Value& paintJob);

}  // namespace brimble::race
