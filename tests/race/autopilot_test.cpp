// The computer driver's rules on lines small enough to reason about: a long straight and a
// circle, with the kart placed by hand.
#include "race/autopilot.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brimble::race {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A driver that steers from its first frame.
DriverSkill steersAtOnce(DriverSkill s) {
    s.launchFrames = 0;
    return s;
}

// A kart sliding (drawn turned further than it heads) lets go of the steering once the slide
// passes its limit, and only in the direction that would slide it further.
TEST(Autopilot, ADriverLetsASlidePastItsLimitCloseBeforeTurningFurther) {
    // The line runs along y = 0 toward smaller x; the kart, below it and heading the same way,
    // has to turn right (clockwise) to reach it.
    std::vector<Point> line;
    for (int x = 2000; x >= 0; x -= 10) line.push_back({double(x), 0});
    struct Case {
        double maxSlide, slide;
        int steer;
    } cases[] = {
        {360, 0, +1}, {360, 20, +1}, {14, 0, +1}, {14, 20, 0}, {14, -20, +1}, {14, 13, +1},
    };
    for (const Case& c : cases) {
        Autopilot pilot(line, steersAtOnce({.deadZone = 4, .maxSlide = c.maxSlide}));
        DriverInput in = pilot.drive(1500, 40, 270, 270 + c.slide, 5, false);
        EXPECT_EQ(in.steer, c.steer) << "limit " << c.maxSlide << ", sliding " << c.slide;
    }
}

// Heading for a point round a bend cuts inside it; a driver told to take bends as a nearer-
// looking one would aims wider. On a circle of radius 200, a kart on the line looking 140
// units ahead sees its point 20 degrees inside; taking bends as if looking 40 ahead leaves
// about 6 degrees, inside its dead zone.
TEST(Autopilot, ADriverTakesBendsAsItsCornerLookAheadSays) {
    std::vector<Point> circle;
    for (int a = 0; a < 360; a += 2)
        circle.push_back({200 * std::cos(a * kPi / 180), 200 * std::sin(a * kPi / 180)});
    struct Case {
        double cornerLookAhead;
        int steer;
    } cases[] = {{0, +1}, {140, +1}, {40, 0}};
    for (const Case& c : cases) {
        Autopilot pilot(circle, steersAtOnce({.lookAhead = 140,
                                              .lookAheadPerSpeed = 0,
                                              .deadZone = 8,
                                              .cornerLookAhead = c.cornerLookAhead}));
        // At (200, 0) the circle runs down the screen (heading 180), turning right.
        EXPECT_EQ(pilot.drive(200, 0, 180, 0, false).steer, c.steer)
            << "corner look-ahead " << c.cornerLookAhead;
    }
}

// A lane is held inside the road where its width is known, and as given where it is not.
TEST(Autopilot, ALaneStaysInsideTheRoadWhereItsWidthIsKnown) {
    struct Case {
        double width, lane;
        int steer;  // toward the line, from a kart 50 units right of the centre line
    } cases[] = {
        {0, 50, 0},     // unknown width: the line is where the kart is
        {200, 50, 0},   // room for 85: the lane as given
        {100, 50, -1},  // room for 35: the kart is outside its line and turns back left
        {100, -50, -1},
    };
    for (const Case& c : cases) {
        std::vector<Point> line;
        for (int x = 2000; x >= 0; x -= 10) line.push_back({double(x), 0, c.width});
        Autopilot pilot(line, steersAtOnce({.lookAhead = 100,
                                            .lookAheadPerSpeed = 0,
                                            .deadZone = 4,
                                            .lane = c.lane,
                                            .roadMargin = 15}));
        // Heading 270 (toward smaller x), the kart's right is toward smaller y.
        EXPECT_EQ(pilot.drive(1500, -50, 270, 0, false).steer, c.steer)
            << "width " << c.width << ", lane " << c.lane;
    }
}

}  // namespace
}  // namespace brimble::race
