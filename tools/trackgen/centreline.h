// The centre line of a circuit: straights and circular arcs built from a layout's tangent
// polygon, measured by distance s from the start point (the first corner) in driving order.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "geom.h"
#include "layout.h"

namespace trackgen {

struct Segment {
    bool arc = false;
    Vec a, b;           // ends
    Vec centre;         // arcs: centre, radius, start angle and signed sweep (radians;
    double radius = 0;  // a positive sweep turns clockwise on the screen)
    double phi0 = 0, sweep = 0;
    double s0 = 0, len = 0;
    double w0 = 0, w1 = 0;  // road width at both ends
    int corner = -1;        // the corner an arc rounds
};

class Centreline {
  public:
    // Fails (with a reason) when radii do not fit their straights or the start is not a
    // straight point.
    static std::optional<Centreline> build(const std::vector<Corner>& corners, std::string& error);

    double length() const { return length_; }
    const std::vector<Segment>& segments() const { return segments_; }
    Vec point(double s) const;
    Vec heading(double s) const;
    double width(double s) const;
    // Distance along the line of the point nearest to p.
    double project(Vec p) const;

  private:
    const Segment& at(double& s) const;
    std::vector<Segment> segments_;
    double length_ = 0;
};

}  // namespace trackgen
