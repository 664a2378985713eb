// A whole practice race on track 1, driven through the player's inputs by the computer
// driver: laps, the final time, the best lap and the race file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "race/autopilot_drive.h"
#include "shell/helpers.h"

namespace brimble::test {

namespace {

TEST(WholeRace, APracticeRaceOfThreeLapsEndsWithItsTimeBestLapAndFile) {
    TestRace r({.track = 1, .laps = 3, .session = 2, .nitro = 2});
    int frames = autopilotRace(r, {}, 30 * 300);
    ASSERT_EQ(r.t.pf().scenes.current(), "ad") << "the race did not end within 300 s";
    auto& g = r.t.game().g;
    EXPECT_EQ(g.SceneToGo, "raceover");
    EXPECT_TRUE(g.WriteFile);
    EXPECT_EQ(g.FinalPosition, 1) << "alone in practice";
    EXPECT_GT(g.FinalTime, 10);
    EXPECT_LT(g.BestLap, g.FinalTime / 3 + 1) << "the best lap is at most the average lap";
    EXPECT_GT(g.BestLap, 5);
    std::ifstream in(r.t.pf().device.documents() / "data.txt");
    std::stringstream text;
    text << in.rdbuf();
    auto fields = shell::splitFields(text.str(), ',');
    ASSERT_FALSE(fields.empty());
    EXPECT_EQ(fields.back(), "/");
    // Every race frame from the start to endGame is covered by the samples written.
    int raceFrames = frames - static_cast<int>(9000 / platform::kFrameMs) - 1;
    EXPECT_NEAR(static_cast<double>(fields.size() - 1) / 4, race::samplesFor(raceFrames), 2);
}

}  // namespace
}  // namespace brimble::test
