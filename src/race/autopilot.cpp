#include "race/autopilot.h"

#include <cmath>

namespace brimble::race {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr size_t kSearchAhead = 40;  // centre-line points looked at for the nearest one

double wrap180(double a) {
    a = std::fmod(a + 180, 360);
    if (a < 0) a += 360;
    return a - 180;
}

double headingTo(double dx, double dy) {
    return std::atan2(dx, -dy) * 180 / kPi;
}
}  // namespace

Autopilot::Autopilot(std::vector<Point> centreLine, DriverSkill skill)
    : line_(std::move(centreLine)), skill_(skill) {
    for (size_t i = 0; i < line_.size(); ++i) {
        const Point& a = line_[i];
        const Point& b = line_[(i + 1) % line_.size()];
        segment_.push_back(std::hypot(b.x - a.x, b.y - a.y));
    }
}

Point Autopilot::along(size_t from, double distance, size_t* at) const {
    size_t i = from;
    for (size_t guard = 0; guard < line_.size(); ++guard) {
        double len = segment_[i];
        if (distance <= len && len > 0) {
            const Point& a = line_[i];
            const Point& b = line_[(i + 1) % line_.size()];
            double t = distance / len;
            if (at) *at = i;
            return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
        }
        distance -= len;
        i = (i + 1) % line_.size();
    }
    if (at) *at = i;
    return line_[i];
}

// The largest change of direction of the centre line over the next `distance` units.
double Autopilot::turnAhead(size_t from, double distance) const {
    size_t i = from;
    double start = -1, worst = 0, run = 0;
    while (run < distance) {
        const Point& a = line_[i];
        const Point& b = line_[(i + 1) % line_.size()];
        double h = headingTo(b.x - a.x, b.y - a.y);
        if (start < 0 && segment_[i] > 0) start = h + 360;
        if (start >= 0) worst = std::max(worst, std::fabs(wrap180(h - (start - 360))));
        run += segment_[i];
        i = (i + 1) % line_.size();
        if (i == from) break;
    }
    return worst;
}

DriverInput Autopilot::drive(double x, double y, double heading, double speed, bool nitroLeft) {
    DriverInput in;
    // Off the grid every kart drives straight for a moment, so they leave side by side.
    if (line_.size() < 2 || ++frames_ <= skill_.launchFrames) return in;
    // The nearest centre-line point, searched forward from the last one (from everywhere on
    // the first frame), so the driver never jumps to a part of the track it has not reached.
    size_t best = index_;
    double bestD = 1e300;
    size_t span = first_ ? line_.size() : std::min(kSearchAhead, line_.size());
    for (size_t k = 0; k < span; ++k) {
        size_t i = (index_ + k) % line_.size();
        double d = std::hypot(line_[i].x - x, line_[i].y - y);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    first_ = false;
    index_ = best;
    Point target =
        along(index_, skill_.lookAhead + skill_.lookAheadPerSpeed * std::max(speed, 0.0));
    double error = wrap180(headingTo(target.x - x, target.y - y) - heading);
    if (error > skill_.deadZone)
        in.steer = +1;
    else if (error < -skill_.deadZone)
        in.steer = -1;
    in.nitro = nitroLeft && std::fabs(error) < skill_.deadZone &&
               turnAhead(index_, skill_.straightForNitro) < 20;
    return in;
}

}  // namespace brimble::race
