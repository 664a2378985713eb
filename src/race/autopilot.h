// A computer driver for the race: it plays through the same inputs a player has (holding the
// left or right area, tapping the nitro button) and sees only what a player sees: where its
// kart is and points the way, and the road ahead as the track's centre line.
//
// It steers toward a point a little way along the centre line, lets go so drifts can close,
// and fires its nitros on long straights. Its skill is a handful of numbers.
#pragma once

#include <cstddef>
#include <vector>

namespace brimble::race {

struct Point {
    double x = 0, y = 0;
};

struct DriverSkill {
    double lookAhead = 70;  // world units ahead, plus lookAheadPerSpeed times the speed
    double lookAheadPerSpeed = 6;
    double deadZone = 4;            // degrees of heading error left alone
    double straightForNitro = 450;  // units of nearly straight road needed to fire a nitro
    int launchFrames = 19;          // race frames driven straight off the grid, side by side
};

struct DriverInput {
    int steer = 0;  // -1 hold left, +1 hold right, 0 none
    bool nitro = false;
};

class Autopilot {
  public:
    Autopilot(std::vector<Point> centreLine, DriverSkill skill);
    // The kart's position, heading (degrees, 0 up, clockwise) and speed this frame.
    DriverInput drive(double x, double y, double heading, double speed, bool nitroLeft);
    size_t progress() const { return index_; }

  private:
    Point along(size_t from, double distance, size_t* at = nullptr) const;
    double turnAhead(size_t from, double distance) const;

    std::vector<Point> line_;
    std::vector<double> segment_;  // length of segment i (point i to i + 1, closing the loop)
    DriverSkill skill_;
    size_t index_ = 0;
    bool first_ = true;
    int frames_ = 0;
};

}  // namespace brimble::race
