// Physics as an overlap detector: begins and ends per fixture pair, listener attach and
// detach, bodies following their objects, and polygons Box2D would abort on.
#include <gtest/gtest.h>

#include "support/testgame.h"

namespace brimble::platform {
namespace {

// Builds small scenes of sensor bodies, moves their display objects and compares the logged begins
// and ends after each step. World supplies the running platform and a listener that writes to log,
// and box() gives the corners of an axis-aligned rectangle as a flat x, y list. Moving an object
// has no effect on the log until p.frame() steps the world, so the tests change positions, run a
// frame, then read the log. They clear the log between steps to see just the new events.
std::vector<double> box(double x0, double y0, double x1, double y1) {
    return {x0, y0, x1, y0, x1, y1, x0, y1};
}

// Member order matters: p needs dir's path, and group needs p's stage. The listener captures this,
// so a World must stay where it was built.
struct World {
    test::TempDir dir;
    Platform p{PlatformConfig{.headless = true, .dataDir = dir.path(), .seed = 1}};
    Obj group = p.display.newGroup(p.display.stage());
    std::vector<std::string> log;

    World() {
        p.physics.start();
        listen();
    }
    void listen() {
        p.physics.setCollisionListener(
            [this](const Collision& c) {
                std::string a = p.display.get(c.object1)->myName,
                            b = p.display.get(c.object2)->myName;
                // Sorting the names makes an entry independent of which object the collision lists
                // first: kart and road give "kart/road" either way.
                if (b < a) std::swap(a, b);
                log.push_back((c.phase == CollisionPhase::Began ? "begin " : "end ") + a + "/" + b);
            },
            0);
    }
    Obj body(const std::string& name, double x, double y, std::vector<std::vector<double>> shapes) {
        Obj o = p.display.newRect(group, {.x = x, .y = y, .width = 10, .height = 10});
        o->myName = name;
        BodyDef def{.isSensor = true};
        // One fixture per shape, with coordinates relative to the object's position, so a body of
        // three shapes can report three separate overlaps with the same partner.
        for (auto& s : shapes) def.fixtures.push_back({.shape = s});
        EXPECT_TRUE(p.physics.addBody(o, def));
        return o;
    }
};

TEST(Physics, BeginAndEndPerFixturePairAsObjectsMove) {
    World w;
    // A road of three fixtures side by side and a small kart strip.
    w.body("road", 0, 0, {box(0, 0, 100, 100), box(100, 0, 200, 100), box(200, 0, 300, 100)});
    Obj kart = w.body("kart", -50, 50, {box(-5, -5, 5, 5)});
    w.p.frame();
    EXPECT_TRUE(w.log.empty());
    kart->x = 100;  // straddles the first two fixtures
    w.p.frame();
    EXPECT_EQ(w.log, (std::vector<std::string>{"begin kart/road", "begin kart/road"}));
    w.log.clear();
    // The kart now spans x 145 to 155, wholly inside the second fixture (100 to 200), so just the
    // pair with the first one ends.
    kart->x = 150;
    w.p.frame();
    EXPECT_EQ(w.log, (std::vector<std::string>{"end kart/road"}));
    w.log.clear();
    kart->x = 500;
    w.p.frame();
    EXPECT_EQ(w.log, (std::vector<std::string>{"end kart/road"}));
}

TEST(Physics, BeginsWhileDetachedAreNeverReportedButTheirEndsAre) {
    World w;
    w.body("wall", 0, 0, {box(0, 0, 50, 50)});
    Obj kart = w.body("kart", -100, 0, {box(-5, -5, 5, 5)});
    w.p.frame();
    w.p.physics.clearCollisionListener();
    kart->x = 25;
    kart->y = 25;
    w.p.frame();  // the overlap begins unseen; the world keeps stepping
    w.listen();
    w.p.frame();
    EXPECT_TRUE(w.log.empty());
    kart->x = -100;
    w.p.frame();
    EXPECT_EQ(w.log, (std::vector<std::string>{"end kart/wall"}));
}

TEST(Physics, RotationTurnsTheBodyAndAngularVelocityTurnsTheObject) {
    World w;
    w.body("gate", 0, 0, {box(30, -5, 60, 5)});                     // east of the centre
    Obj spinner = w.body("spinner", 0, 0, {box(-2, -40, 2, -30)});  // north of the centre
    w.p.frame();
    EXPECT_TRUE(w.log.empty());
    // The strip at x -2 to 2, y -40 to -30 turns to x 30 to 40, y -2 to 2, which lies inside the
    // gate.
    spinner->rotation = 90;  // clockwise on screen: north swings to east
    w.p.frame();
    EXPECT_EQ(w.log, (std::vector<std::string>{"begin gate/spinner"}));

    Obj target = w.body("target", 500, 500, {box(-10, -10, 10, 10)});
    target->rotation = 270;
    w.p.physics.setAngularVelocity(target, 100);
    w.p.frame();
    for (int i = 0; i < 30; ++i) w.p.frame();
    // The angle is not wrapped at 360, so 370 is expected rather than 10. The tolerance of 5
    // covers the one extra frame, worth about 3.3 degrees at 30 frames a second.
    EXPECT_NEAR(target->rotation, 270 + 100, 5) << "100 degrees a second for a second";
}

TEST(Physics, BadPolygonsAreRefusedInsteadOfAbortingAndGroupsNeverMeet) {
    World w;
    Obj o = w.p.display.newRect(w.group, {});
    struct Case {
        const char* why;
        // Box2D takes at most eight vertices by default, hence the nine-point case. In the concave
        // one, (2, 2) lies inward of the line from (10, 0) to (0, 10).
        std::vector<double> shape;
    } cases[] = {{"two points", {0, 0, 1, 1}},
                 {"nine points", {0, 0, 1, 0, 2, 1, 3, 2, 3, 3, 2, 4, 1, 4, 0, 3, -1, 1}},
                 {"coincident", {0, 0, 0, 0.001, 5, 5}},
                 {"flat", {0, 0, 1, 1, 2, 2}},
                 {"concave", {0, 0, 10, 0, 2, 2, 0, 10}}};
    for (const Case& c : cases) {
        EXPECT_FALSE(w.p.physics.addBody(o, {.fixtures = {{.shape = c.shape}}})) << c.why;
        EXPECT_FALSE(checkPolygon(c.shape).empty()) << c.why;
    }
    EXPECT_TRUE(checkPolygon(box(0, 0, 1, 1)).empty());

    auto layered = [&](const std::string& name) {
        Obj carrier = w.p.display.newRect(w.group, {.x = 0, .y = 0});
        carrier->myName = name;
        // Box2D never collides fixtures that share a negative group, so the two carriers ignore
        // each other; the kart has no such group and meets both.
        w.p.physics.addBody(carrier, {.fixtures = {{.shape = box(-100, -100, 100, 100)}},
                                      .isSensor = true,
                                      .collisionGroup = -1});
        return carrier;
    };
    layered("road");
    layered("walls");
    w.body("kart", 0, 0, {box(-5, -5, 5, 5)});
    w.p.frame();
    EXPECT_EQ(w.log, (std::vector<std::string>{"begin kart/road", "begin kart/walls"}))
        << "carriers lying on each other never meet; the kart meets both";
}

TEST(Physics, ARemovedObjectTakesItsBodyAndTellsNobodyAboutIt) {
    World w;
    Obj road = w.body("road", 0, 0, {box(-50, -50, 50, 50)});
    w.body("kart", 0, 0, {box(-5, -5, 5, 5)});
    w.p.frame();
    // The begin from the first overlap is dropped here, so an end caused by the removal would be
    // the sole entry.
    w.log.clear();
    w.p.display.remove(road);
    w.p.frame();
    EXPECT_TRUE(w.log.empty());
    EXPECT_EQ(w.p.physics.bodyCount(), 1u);
}

}  // namespace
}  // namespace brimble::platform
