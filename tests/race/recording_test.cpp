// Race recordings: the cut and number forms, the samples a race writes, and the replay's
// phases, without a race around them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/display.h"
#include "race/recording.h"
#include "race_support.h"
#include "shell/helpers.h"
#include "support/testgame.h"

namespace brimble::race {
namespace {

TEST(Recording, ValuesAreCutTowardMinusInfinityAndWrittenPlainly) {
    struct Case {
        double value;
        bool whole;
        const char* text;
    } cases[] = {{-0.413, false, "-0.42"}, {-0.2, true, "-1"},
                 {-0.001, false, "-0.01"}, {0.001, false, "0"},
                 {270, false, "270"},      {285.829, false, "285.82"},
                 {-3.17, false, "-3.17"},  {1234.567, false, "1234.56"},
                 {1.99999, true, "1"},     {-0.4 - 1e-12, false, "-0.41"},
                 {0, true, "0"},           {-0.0, false, "0"}};
    for (const Case& c : cases) {
        double cut = c.whole ? cutWhole(c.value) : cutTwo(c.value);
        EXPECT_EQ(recordValue(cut), c.text) << c.value;
    }
}

// Past frame 51 a sample is written only when three more frames are complete, so the count is 51 +
// (frames - 51) / 3 rounded down: 53 frames still give 51 samples, 54 give 52 and 60 give 54.
TEST(Recording, OneSampleAFrameTo51ThenEveryThirdFrame) {
    struct Case {
        int frames, samples;
    } cases[] = {{1, 1}, {51, 51}, {52, 51}, {53, 51}, {54, 52}, {57, 53}, {60, 54}};
    for (const Case& c : cases) {
        test::TempDir dir;
        RaceRecorder rec;
        ASSERT_TRUE(rec.open(dir.path() / "data.txt", 0, 0));
        // The first coordinate falls by one a frame from the start given to open. The file holds
        // that step with its sign turned: 1 for a sample of one frame, 3 for a sample of three.
        for (int n = 1; n <= c.frames; ++n) rec.frame(n, -n, 0, 270, 0);
        EXPECT_TRUE(rec.end());
        EXPECT_FALSE(rec.end()) << "the file ends once";
        EXPECT_EQ(rec.samplesWritten(), c.samples) << c.frames << " frames";
        // samplesFor works from the frame count alone and has to agree with what the recorder
        // really wrote.
        EXPECT_EQ(samplesFor(c.frames), c.samples);
        std::ifstream in(dir.path() / "data.txt");
        std::stringstream text;
        text << in.rdbuf();
        auto fields = shell::splitFields(text.str(), ',');
        // Each sample is four values, each followed by a comma, so the "/" stands as one last
        // field: 54 frames make 52 samples and 209 fields.
        EXPECT_EQ(fields.size(), 4u * c.samples + 1);
        EXPECT_EQ(fields.back(), "/");
        if (c.frames == 54) {
            EXPECT_EQ(fields[4 * 51], "3") << "sample 52 covers frames 52 to 54";
        }
    }
}

TEST(Recording, AFileThatCannotBeOpenedLeavesTheRaceUnrecorded) {
    RaceRecorder rec;
    EXPECT_FALSE(rec.open("/nonexistent-folder/data.txt", 0, 0));
    // A frame after a failed open must be ignored, and end must then report that nothing was
    // saved.
    rec.frame(1, 5, 5, 270, 3);
    EXPECT_FALSE(rec.recording());
    EXPECT_FALSE(rec.end());
}

// Gives the bytes as they are on disk, without newline translation. A file that cannot be opened
// reads as an empty string.
std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// "data.txt" always holds the last complete race: the race being recorded goes to a temp file
// that takes its place only when the recording ends.
TEST(Recording, TheFileHoldsTheRaceBeforeUntilTheRecordingEnds) {
    test::TempDir dir;
    const auto file = dir.path() / "data.txt", temp = dir.path() / "data.txt.tmp";
    // The unnamed stream closes at the end of this statement, so the old race is fully on disk
    // before the recorder opens.
    std::ofstream(file, std::ios::binary) << "1,2,270,3,/";
    {
        RaceRecorder rec;
        ASSERT_TRUE(rec.open(file, 0, 0));
        for (int n = 1; n <= 60; ++n) rec.frame(n, -n, 0, 270, 2);
        EXPECT_EQ(readFile(file), "1,2,270,3,/") << "the race before, while this one runs";
        EXPECT_TRUE(rec.end());
    }
    std::string now = readFile(file);
    // Frame 1 goes from 0 to -1, which is recorded as 1, followed by an unchanged second
    // coordinate, the rotation and the speed.
    EXPECT_EQ(now.substr(0, 10), "1,0,270,2,");
    EXPECT_EQ(now.back(), '/');
    EXPECT_FALSE(std::filesystem::exists(temp));

    // A race left without its end (its scene discarded, say) leaves no trace.
    {
        RaceRecorder rec;
        ASSERT_TRUE(rec.open(file, 0, 0));
        // Direction, rotation and speed all differ from the race before, so the comparison below
        // would show any of these samples reaching the file.
        for (int n = 1; n <= 20; ++n) rec.frame(n, n, 0, 90, 1);
    }
    EXPECT_EQ(readFile(file), now);
    EXPECT_FALSE(std::filesystem::exists(temp));
}

TEST(Recording, APracticeRaceLeftBeforeItsEndLeavesTheLastWholeRace) {
    test::TestRace r({.session = shell::Practice});
    r.toStart();
    r.frames(30);
    r.race().quitToMenu();  // a quit ends the recording too: "data.txt" holds this race
    const auto file = r.t.game().raceFile();
    const std::string whole = readFile(file);
    ASSERT_EQ(whole.back(), '/');

    r.t.game().gotoScene("game");
    r.toStart();
    // More frames than the first race had, so a file replaced too early could not match the text
    // kept in whole.
    r.frames(100);
    EXPECT_EQ(readFile(file), whole) << "read during the race, the file holds the last whole one";
    r.t.game().gotoScene("menu");  // the race scene is discarded without its end
    r.framesWhileOn("game", 5);
    r.frames(30);
    EXPECT_EQ(readFile(file), whole);
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
}

TEST(Recording, ARaceThatCannotTakeThePlaceOfTheFileBeforeIsNotCountedWritten) {
    test::TempDir dir;
    // A folder full of something where the race file should be: the move into place fails.
    const auto file = dir.path() / "data.txt";
    std::filesystem::create_directories(file / "in-the-way");
    RaceRecorder rec;
    // The open succeeds despite the folder, because the recorder writes to the temp file beside
    // it. The obstacle counts only when end moves that file into place.
    ASSERT_TRUE(rec.open(file, 0, 0));
    rec.frame(1, -1, 0, 270, 1);
    // The capture has to start before end, which prints the message while it fails.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(rec.end());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("could not save"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "data.txt.tmp"));
    EXPECT_TRUE(std::filesystem::is_directory(file / "in-the-way"));
}

// One opponent on a bare display: a kart at 1000,1000 and its map dot at 40,40. The replay is
// given the address of list and reads it while stepping, so a test fills the list after
// construction. The display is declared before the replay because members are built in that order
// and the replay needs it.
struct ReplayFixture {
    platform::Display d;
    std::shared_ptr<platform::SheetDef> sheet = std::make_shared<platform::SheetDef>(
        platform::SheetDef{.image = "k.png",
                           .frameWidth = 100,
                           .frameHeight = 160,
                           .frameCount = 5,
                           .sequences = {{.name = "driving", .frames = {1}},
                                         {.name = "turnleft", .frames = {3}, .loopCount = 1},
                                         {.name = "turnright", .frames = {5}, .loopCount = 1}}});
    Replay replay{d};
    std::vector<std::string> list;
    platform::Obj kart, dot;
    ReplayFixture() {
        kart =
            d.newSprite(d.stage(), {.sheet = sheet, .sequence = "driving", .x = 1000, .y = 1000});
        // The same rotation most tests put in their samples, so the kart does not turn until a
        // sample says so.
        kart->rotation = 270;
        dot = d.newImage(d.stage(), {.x = 40, .y = 40});
        replay.add(kart, dot, &list);
    }
    // Appends whole samples in the file's order, without the closing "/": a test that needs the
    // mark pushes it itself.
    void samples(int count, double dx, double dy, double rot, double speed) {
        for (int i = 0; i < count; ++i)
            for (double v : {dx, dy, rot, speed}) list.push_back(shell::numText(v));
    }
    std::string sequence() const {
        return kart->sheet->sequences[static_cast<size_t>(kart->sequence)].name;
    }
};

TEST(Replay, FirstSamplesOneAFrameThenAThirdOfASampleEachFrame) {
    ReplayFixture f;
    f.samples(51, -3, 0, 270, 3);
    f.samples(1, -6, 3, 280, 4);
    f.list.push_back("/");
    for (int i = 0; i < 51; ++i) f.replay.step();
    EXPECT_DOUBLE_EQ(f.kart->x, 1000 - 3 * 51);
    // The dot moves a fortieth of the kart's way: 153 units become 3.825. That fraction has no
    // exact binary form, hence the tolerance.
    EXPECT_NEAR(f.dot->x, 40 - 3 * 51 / 40.0, 1e-9);
    f.replay.step();  // frame 52 reads sample 52 and applies a third of it
    EXPECT_DOUBLE_EQ(f.kart->x, 1000 - 153 - 2);
    EXPECT_DOUBLE_EQ(f.kart->y, 1001);
    EXPECT_EQ(f.sequence(), "turnright") << "270 before, 280 held: turning right";
    // Only the movement is spread over three frames. Rotation and speed are taken whole on the
    // sample's first frame.
    EXPECT_EQ(f.kart->rotation, 280);
    EXPECT_EQ(f.kart->speed, 4);
    f.replay.step();
    EXPECT_EQ(f.sequence(), "driving");
    f.replay.step();
    // Three frames of -2 make up the sample's -6, so the kart ends at 841.
    EXPECT_DOUBLE_EQ(f.kart->x, 1000 - 153 - 6);
    for (int i = 0; i < 10; ++i) f.replay.step();
    EXPECT_DOUBLE_EQ(f.kart->x, 1000 - 153 - 6) << "the \"/\" moves nothing";
}

TEST(Replay, WithoutTheEndMarkTheLastSampleIsNotReplayed) {
    ReplayFixture f;
    f.samples(52, -3, 0, 270, 3);
    for (int i = 0; i < 60; ++i) f.replay.step();
    // The 51 samples played one a frame bring the kart to 847. Sample 52 is there in full but has
    // no mark after it, so it adds nothing.
    EXPECT_DOUBLE_EQ(f.kart->x, 1000 - 153);
    ReplayFixture g;
    // Within the first 51 frames the last sample does count without a mark: all ten are applied,
    // and the other 50 steps change nothing.
    g.samples(10, -1, 0, 270, 1);
    for (int i = 0; i < 60; ++i) g.replay.step();
    EXPECT_DOUBLE_EQ(g.kart->x, 990) << "a short list leaves its kart where it ended";
}

TEST(Replay, AFinishedOpponentCoasts145UnitsFromAHeldDxOfMinus30) {
    ReplayFixture f;
    f.samples(60, -30, 2, 300, 9);
    // 53 steps play 51 whole samples and two thirds of sample 52, so the finish comes in the
    // middle of a sample with a dx of -30 held.
    for (int i = 0; i < 53; ++i) f.replay.step();
    double x = f.kart->x, y = f.kart->y, dotX = f.dot->x;
    f.replay.finish(0);
    for (int i = 0; i < 100; ++i) f.replay.step();
    EXPECT_NEAR(f.kart->x, x - 145, 1e-9);
    // The coast runs along x only: the held dy of 2 is dropped, the dot stays still, and the
    // rotation goes from the sample's 300 back to 270.
    EXPECT_EQ(f.kart->y, y);
    EXPECT_EQ(f.dot->x, dotX);
    EXPECT_EQ(f.kart->rotation, 270);
    EXPECT_EQ(f.sequence(), "driving");
}

TEST(Replay, ValuesThatAreNotNumbersMoveNothing) {
    ReplayFixture f;
    // Two samples, in which each value is judged by itself: the first moves x by -5 and sets speed
    // 2, the second moves y by 1 and sets rotation 280. The "/" sits in a rotation's place and
    // does not end the replay there.
    f.list = {"-5", "abc", "/", "2", "x", "1", "280", "y"};
    f.replay.step();
    f.replay.step();
    EXPECT_DOUBLE_EQ(f.kart->x, 995);
    EXPECT_DOUBLE_EQ(f.kart->y, 1001);
    EXPECT_EQ(f.kart->rotation, 280);
    EXPECT_EQ(f.kart->speed, 2);
}

}  // namespace
}  // namespace brimble::race
