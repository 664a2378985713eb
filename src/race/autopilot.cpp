#include "race/autopilot.h"

#include <algorithm>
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
            return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.width};
        }
        distance -= len;
        i = (i + 1) % line_.size();
    }
    if (at) *at = i;
    return line_[i];
}

Point Autopilot::linePoint(size_t from, double distance, size_t* segment) const {
    size_t at = 0;
    Point p = along(from, distance, &at);
    if (segment) *segment = at;
    if (skill_.lane == 0 || segment_[at] <= 0) return p;
    const Point& a = line_[at];
    const Point& b = line_[(at + 1) % line_.size()];
    double offset = skill_.lane;
    if (a.width > 0) {
        double room = std::max(a.width / 2 - skill_.roadMargin, 0.0);
        offset = std::clamp(offset, -room, room);
    }
    // To the right of the way the road runs: its direction turned a quarter clockwise.
    double rx = -(b.y - a.y) / segment_[at], ry = (b.x - a.x) / segment_[at];
    return {p.x + rx * offset, p.y + ry * offset, p.width};
}

double Autopilot::direction(size_t i) const {
    const Point& a = line_[i];
    const Point& b = line_[(i + 1) % line_.size()];
    return headingTo(b.x - a.x, b.y - a.y);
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
    return drive(x, y, heading, heading, speed, nitroLeft);
}

DriverInput Autopilot::drive(double x, double y, double heading, double drawn, double speed,
                             bool nitroLeft) {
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
    size_t at = index_;
    Point target =
        linePoint(index_, skill_.lookAhead + skill_.lookAheadPerSpeed * std::max(speed, 0.0), &at);
    double aim = headingTo(target.x - x, target.y - y);
    if (skill_.cornerLookAhead > 0) {
        // Heading straight for a point round a bend cuts inside it by half the angle the line
        // turns on the way there, so the further a driver looks the more it cuts, and karts
        // of different skill on neighbouring lines would meet in every bend. Aiming wider by
        // the difference makes every driver cut as one looking cornerLookAhead ahead would.
        size_t near = index_;
        along(index_, skill_.cornerLookAhead, &near);
        aim -= (wrap180(direction(at) - direction(index_)) -
                wrap180(direction(near) - direction(index_))) /
               2;
    }
    double error = wrap180(aim - heading);
    // A slide that has gone far enough is let go before the kart turns further that way.
    double slide = wrap180(drawn - heading);
    if (error > skill_.deadZone && slide < skill_.maxSlide)
        in.steer = +1;
    else if (error < -skill_.deadZone && slide > -skill_.maxSlide)
        in.steer = -1;
    in.nitro = nitroLeft && std::fabs(error) < skill_.deadZone &&
               turnAhead(index_, skill_.straightForNitro) < 20;
    return in;
}

}  // namespace brimble::race
