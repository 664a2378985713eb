// A computer driver for the race: it plays through the same inputs a player has (holding the
// left or right area, tapping the nitro button) and sees only what a player sees: where its
// kart is and points the way, and the road ahead as the track's centre line.
//
// It steers toward a point a little way along its own line, lets go so drifts can close, and
// fires its nitros on long straights. Its line is the centre line moved sideways by a lane,
// so karts given different lanes drive side by side instead of on top of one another. Its
// skill is a handful of numbers; the defaults drive the centre line as the player's own
// computer driver always has.
#pragma once

#include <cstddef>
#include <vector>

namespace brimble::race {

struct Point {
    double x = 0, y = 0;
    double width = 0;  // the road's width here; 0 when not known (the lane is then not held in)
};

struct DriverSkill {
    double lookAhead = 70;  // world units ahead, plus lookAheadPerSpeed times the speed
    double lookAheadPerSpeed = 6;
    double deadZone = 4;            // degrees of heading error left alone
    double straightForNitro = 450;  // units of nearly straight road needed to fire a nitro
    int launchFrames = 19;          // race frames driven straight off the grid, side by side
    // The kart's own line: this many world units to the right of the centre line (left when
    // negative), held at least roadMargin inside the road's edges where the width is known.
    double lane = 0;
    double roadMargin = 15;
    // 0: heads straight for the point ahead, cutting bends the more the further it looks.
    // Otherwise it takes bends as a driver looking this many units ahead would, so karts of
    // every skill keep to their lines alike.
    double cornerLookAhead = 0;
    // Degrees the kart may slide (drawn off its heading) before the driver lets go of the
    // steering so the slide closes: a kart sliding sideways takes up far more of the road.
    double maxSlide = 360;
};

struct DriverInput {
    int steer = 0;  // -1 hold left, +1 hold right, 0 none
    bool nitro = false;
};

class Autopilot {
  public:
    Autopilot(std::vector<Point> centreLine, DriverSkill skill);
    // The kart's position, heading (degrees, 0 up, clockwise) and speed this frame, and the
    // angle it is drawn at (the heading while it does not slide).
    DriverInput drive(double x, double y, double heading, double speed, bool nitroLeft);
    DriverInput drive(double x, double y, double heading, double drawn, double speed,
                      bool nitroLeft);
    size_t progress() const { return index_; }

  private:
    // The point of the kart's own line beside the centre line `distance` units on from
    // centre-line point `from`, and the centre-line segment it lies beside.
    Point linePoint(size_t from, double distance, size_t* segment = nullptr) const;
    Point along(size_t from, double distance, size_t* at = nullptr) const;
    double turnAhead(size_t from, double distance) const;
    double direction(size_t segment) const;  // heading of the way the line runs there

    std::vector<Point> line_;
    std::vector<double> segment_;  // length of segment i (point i to i + 1, closing the loop)
    DriverSkill skill_;
    size_t index_ = 0;
    bool first_ = true;
    int frames_ = 0;
};

}  // namespace brimble::race
