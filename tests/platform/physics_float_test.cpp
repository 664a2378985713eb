// Polygons that are sound in double but not in the float Box2D keeps them in: the checks must
// refuse them before Box2D aborts the game on them, and still take every polygon a track has.
#include <gtest/gtest.h>

#include "platform/physics.h"
#include "support/testgame.h"

namespace brimble::platform {
namespace {

TEST(PhysicsFloat, PolygonsDegenerateInFloatAreRefusedAndTrackSizedOnesTaken) {
    test::TempDir dir;
    Platform p{PlatformConfig{.headless = true, .dataDir = dir.path(), .seed = 1}};
    p.physics.start();
    Obj o = p.display.newRect(p.display.newGroup(p.display.stage()), {});
    struct Case {
        const char* what;
        std::vector<double> shape;
        bool taken;
    } cases[] = {
        {"a 0.02 square at ten million: one float apart",
         {1e7, 1e7, 1e7 + 0.02, 1e7, 1e7 + 0.02, 1e7 + 0.02, 1e7, 1e7 + 0.02},
         false},
        {"beyond float", {1e300, 1e300, 2e300, 1e300, 2e300, 2e300}, false},
        {"a sliver at 1e5 that float makes flat",
         {1e5, 1e5, 1e5 + 1000, 1e5, 1e5 + 500, 1e5 + 0.003},
         false},
        {"a road piece at the race's scale 4", {-890, 238, -890, 50, -738, 50, -738, 238}, true},
        {"a thin wall far out", {4000, 4000, 4500, 4000, 4500, 4002, 4000, 4002}, true},
        {"a small gate", {0, 0, 1, 0, 1, 1, 0, 1}, true},
    };
    for (const Case& c : cases) {
        const bool passes = checkPolygon(c.shape).empty();
        EXPECT_EQ(passes, c.taken) << c.what << ": " << checkPolygon(c.shape);
        // What the check refuses never reaches Box2D, which would abort the whole run on it.
        if (passes == c.taken) {
            EXPECT_EQ(p.physics.addBody(o, {.fixtures = {{.shape = c.shape}}}), c.taken) << c.what;
        }
    }
}

}  // namespace
}  // namespace brimble::platform
