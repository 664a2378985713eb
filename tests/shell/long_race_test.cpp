// A long headless race: the silent audio backend sets the engine's pitch every frame, and what
// it keeps of its calls must not grow with the length of the run.
#include <gtest/gtest.h>

#include "support/testgame.h"

namespace brimble::shell {
namespace {

TEST(LongRace, TheSilentAudioLogStaysBoundedAndKeepsTheLatestCalls) {
    test::TestGame t;
    t.start();
    auto& p = t.game().profile();
    p.set("Session", Practice);  // alone on the track: the race runs as long as it is left
    p.set("SoundOn", true);
    t.game().gotoScene("game");
    const size_t kept = platform::SilentAudio::kLogKept;
    // A quarter of an hour of race frames: more pitch calls than the log keeps, twice over.
    const double ms = 15 * 60 * 1000;
    ASSERT_GT(ms / platform::kFrameMs, 2.0 * kept);
    t.driver().waitMs(ms);
    ASSERT_EQ(t.pf().scenes.current(), "game");
    const auto& log = t.audio().log();
    EXPECT_GE(log.size(), kept);
    EXPECT_LE(log.size(), 2 * kept);
    EXPECT_EQ(log.back().op, "pitch") << "the engine's pitch of the last frame is there";

    t.audio().setVolume(0.25, 7);
    EXPECT_EQ(log.back().op, "volume");
    EXPECT_EQ(log.back().channel, 7);
}

}  // namespace
}  // namespace brimble::shell
