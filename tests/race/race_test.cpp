// The race scene "game" driven through the headless backend: world, driving model, contacts,
// countdown, pause and finish.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "race/painthue.h"
#include "race/race_support.h"
#include "shell/helpers.h"
#include "trackdata/shapes.h"

namespace brimble::race {
namespace {

using test::RaceOptions;
using test::TestRace;

// A file that cannot be opened reads as an empty string and raises no error, so only a caller's
// check on the content notices it.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The centre of a polygon of a shape set at world scale (carried at (1000, 1000)).
void centre(const std::vector<double>& shape, double scale, double& x, double& y) {
    // The sums start from zero here, so callers may pass uninitialised variables, as the wall and
    // lap tests do.
    x = y = 0;
    size_t n = shape.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        x += shape[2 * i] * scale;
        y += shape[2 * i + 1] * scale;
    }
    // This is the mean of the corners, not the centre of area. At scale 1 the corners (0,0),
    // (40,0), (40,20), (0,20) give (1020, 1010). The shape needs at least one corner, since n = 0
    // would give NaN.
    x = 1000 + x / n;
    y = 1000 + y / n;
}

TEST(RaceWorld, StartLineSensorAndBridgesPerTrack) {
    struct Case {
        int track;
        double lineH;
        std::vector<double> bridgeRotations;
    } cases[] = {{1, 310, {}}, {2, 330, {}},  {3, 310, {0}}, {4, 270, {135, 0}},
                 {5, 280, {}}, {6, 270, {0}}, {7, 180, {}},  {8, 240, {0, 270}}};
    for (const Case& c : cases) {
        TestRace r({.track = c.track});
        auto& race = r.race();
        EXPECT_EQ(race.startSensor->height, c.lineH) << "track " << c.track;
        EXPECT_EQ(race.startSensor->width, 20);
        // The rotations are compared as a whole list, so the number of bridges and their build
        // order count too: track 4 must build the one at 135 before the one at 0.
        std::vector<double> rotations;
        for (Obj b : race.bridges) rotations.push_back(b->rotation);
        EXPECT_EQ(rotations, c.bridgeRotations) << "track " << c.track;
        EXPECT_EQ(race.world->x, -1200);
        EXPECT_EQ(race.world->y, -1235);
        EXPECT_EQ(race.carVisible->rotation, 270);
    }
}

TEST(RaceWorld, KartsShowTheirPaintHueAndPracticeHidesTheOpponents) {
    TestRace r({.kart = 5, .session = 2});
    auto& race = r.race();
    // The paint job is read from the profile, so the expected hue follows whatever job the fresh
    // game stores for kart 5.
    double job = r.t.game().profileNumber("PaintJob5");
    EXPECT_EQ(*race.carVisible->hue, PaintHue(5, static_cast<int>(job)));
    for (Obj o : race.opponents) {
        EXPECT_EQ(o->alpha, 0);
        EXPECT_EQ(o->myName, "othercar");
    }
    // The options left ghost at false, so it is session 2 that turns it on. The opponents are
    // still built in practice, only with alpha 0.
    EXPECT_TRUE(race.ghost);
    // The online hand-off passes kart and paint job as texts, so this overload must parse them.
    EXPECT_EQ(PaintHue(platform::Value("5"), platform::Value("3")), 110);
    EXPECT_EQ(PaintHue(4, 5), 0);
    EXPECT_EQ(PaintHue(9, 3), 320);
}

TEST(Countdown, LightsBeepsAndRaceStartAtTheirTimes) {
    TestRace r;
    auto& race = r.race();
    auto& audio = r.t.audio();
    audio.clearLog();
    // Times count from the build, and the clock only moves forward, so calls must come in rising
    // order. The 1e-6 lets a frame that lands a rounding error short of the mark count as having
    // reached it.
    auto at = [&](double ms) {
        while (r.t.pf().timeline.now() < r.built + ms - 1e-6) r.frames(1);
    };
    r.t.driver().press("escape");  // the back key does nothing during the countdown
    EXPECT_FALSE(race.paused);
    // 34 ms is just over one frame at 30 a second. The loop stops on the first frame at or past
    // 6866, which is below 6866 + 33.4 = 6899.4 and so still ahead of the light.
    at(6900 - 34);
    EXPECT_EQ(race.lights[0]->alpha, 0.5);
    EXPECT_FALSE(race.started);
    at(6900 + 300);
    EXPECT_EQ(race.lights[0]->alpha, 1);
    at(8000);
    EXPECT_DOUBLE_EQ(race.camera->xScale, 1);
    EXPECT_DOUBLE_EQ(race.camera->x, 0);
    at(9000 - 34);
    EXPECT_FALSE(race.started);
    at(9000);
    EXPECT_TRUE(race.started);
    std::vector<std::string> plays;
    for (auto& c : audio.log())
        if (c.op == "play") plays.push_back(c.file + "@" + std::to_string(c.channel));
    // An assertion and not an expectation, because the next line indexes the list. Its first ten
    // characters are the file name without the "@channel" ending.
    ASSERT_GE(plays.size(), 3u);
    EXPECT_EQ(plays[0].substr(0, 10), "engine.wav") << "the engine loop on any free channel";
}

TEST(Driving, AStandingStartRecordsTheCommonBeginning) {
    TestRace r({.session = 2});
    r.toStart();
    // One group of four fields is recorded per frame, so 14 frames give exactly the 14 groups
    // expected below.
    r.frames(14);
    r.race().quitToMenu();
    std::string file = readFile(r.t.pf().device.documents() / "data.txt");
    // The drive test in opponents_test.cpp expects this same text at the head of each stored
    // drive. A change to the standing start or to the number format therefore touches both tests
    // and the stored drives.
    const char* expected =
        "-0.2,0,270,0,-0.41,0,270,0,-0.6,0,270,0,-0.81,0,270,0,-1,0,270,1,-1.2,0,270,1,"
        "-1.41,0,270,1,-1.6,0,270,1,-1.81,0,270,1,-2,0,270,1,-2.2,0,270,2,-2.41,0,270,2,"
        "-2.6,0,270,2,-2.81,0,270,2,";
    EXPECT_EQ(file.substr(0, std::string(expected).size()), expected);
    EXPECT_EQ(file.back(), '/');
    EXPECT_FALSE(r.t.game().g.WriteFile) << "a quit race leaves WriteFile as it was";
}

TEST(Driving, TheFirstSkidMarkComesOnTheEighthFrameOfATurn) {
    TestRace r;
    r.toStart();
    // Twenty straight frames come first, so that the count below starts with the first frame of
    // the turn.
    r.frames(20);
    auto& race = r.race();
    race.drv.u = 1;
    int frames = 0;
    auto skidShown = [&] {
        for (Obj o : r.t.driver().all(race.effects))
            if (o->image == "images/skidmark.png" && o->alpha > 0) return true;
        return false;
    };
    // The bound of 30 ends the loop when no mark appears, and the count of 30 then fails the
    // check.
    while (!skidShown() && frames < 30) {
        r.frames(1);
        ++frames;
    }
    EXPECT_EQ(frames, 8);
}

TEST(Driving, AWallHitStopsTheKartWhichBacksAwayAtTwo) {
    TestRace r({.track = 1});
    r.toStart();
    r.frames(5);
    auto& race = r.race();
    // Put the front strip onto the first wall polygon.
    auto walls = trackdata::trackHit(1).physicsDatahit(1).get("track1hit");
    ASSERT_FALSE(walls.empty());
    double x, y;
    centre(walls[0].shape, 1, x, y);
    r.teleport(x, y);
    r.frames(1);  // the bodies follow; the wall contact begins in this frame's step
    EXPECT_EQ(race.drv.s, 1);
    EXPECT_FALSE(race.drv.F);
    // The contact leaves a speed of 1, still above 0, with F false. The next driving step turns
    // that into the backward speed of -2, which then holds.
    r.frames(1);
    EXPECT_EQ(race.drv.s, -2);
    r.frames(1);
    EXPECT_EQ(race.drv.s, -2) << "a speed at or below 0 with F false does not change";
}

TEST(Driving, NitroRunsFortyNineFramesAndTheButtonShowsWhatIsLeft) {
    struct Case {
        int nitros;
        // The button rests at 0.3 with no nitro left and at 0.7 with one left. It also shows 0.3
        // while a nitro runs, so with a single nitro its alpha stays the same when the run ends.
        double alphaAfter;
    } cases[] = {{1, 0.3}, {2, 0.7}};
    for (const Case& c : cases) {
        TestRace r({.nitro = c.nitros});
        r.toStart();
        r.frames(5);
        auto& race = r.race();
        // Read before the press, because the boost multiplies M itself and the end of the run must
        // bring back exactly this value.
        double M = race.drv.M;
        r.t.driver().press("space");
        EXPECT_TRUE(race.drv.nitroRunning);
        EXPECT_EQ(race.nitroBut->alpha, 0.3);
        EXPECT_DOUBLE_EQ(race.drv.M, M * 1.2);
        r.t.driver().press("space");  // refused while one runs
        EXPECT_EQ(race.drv.nitrosFired, 1);
        r.frames(46);  // 49 nitro frames in all, counting the two presses' frames
        EXPECT_TRUE(race.drv.nitroRunning);
        // The two presses and the 46 frames make 48, so this is the 49th frame, the one that ends
        // the run.
        r.frames(1);
        EXPECT_FALSE(race.drv.nitroRunning);
        EXPECT_DOUBLE_EQ(race.drv.M, M);
        EXPECT_EQ(race.nitroBut->alpha, c.alphaAfter) << c.nitros << " nitros";
        EXPECT_EQ(race.nitroText->text, shell::numText(c.nitros - 1));
    }
}

TEST(Driving, ZoomOutWhenStraightAndInWhenTurningLong) {
    TestRace r;
    r.toStart();
    auto& race = r.race();
    r.frames(100);
    EXPECT_NEAR(race.camera->xScale, 0.85, 1e-9) << "straight: out to 0.85 and no further";
    // The camera shifts as it shrinks so that x = 240 stays in place on screen: 36 + 0.85 * 240 =
    // 240.
    EXPECT_NEAR(race.camera->x, 240 * 0.15, 1e-6);
    race.drv.u = -1;
    r.frames(10);
    EXPECT_NEAR(race.camera->xScale, 0.85, 1e-9) << "the first ten frames of a turn keep the zoom";
    // The eleventh frame of the turn is the first to zoom back in, by 0.02.
    r.frames(1);
    EXPECT_NEAR(race.camera->xScale, 0.87, 1e-9);
}

TEST(Driving, EnginePitchFollowsSpeedAndGears) {
    TestRace r;
    r.toStart();
    auto& race = r.race();
    auto& d = race.drv;
    d.s = 6;
    d.u = 0;
    r.frames(1);
    // The pitch is checked against the speed as it stands after the frame, not the 6 put in,
    // because the frame itself can change the speed. A speed of exactly 6 would give 1.5.
    EXPECT_NEAR(d.p, 1 + d.s / 12, 1e-9);
    EXPECT_EQ(d.g, 1);
    d.s = 10.5;
    r.frames(1);
    EXPECT_EQ(d.p, 1) << "the first frame above 10 changes gear";
    EXPECT_EQ(d.g, 2);
    r.frames(1);
    EXPECT_NEAR(d.p, 1.01, 1e-9);
    EXPECT_NEAR(r.t.audio().pitch(race.engineChannel), d.p, 1e-9);
}

TEST(Ranking, PositionRankSwapsPlacesAndTiesKeepTheOrder) {
    TestRace r({.session = 1});
    auto& race = r.race();
    auto& rc = race.racers;
    // Racer 2 first, 3 second, 4 third, the player fourth.
    rc.place = {0, 4, 1, 2, 3};
    rc.progress = {0, 1, 5, 4, 3};
    rc.progress[4] = 6;
    // Racer 4, now at 6, trades places directly with the leader, racer 2: third and first swap,
    // while racer 3 keeps second. One call therefore does not sort the field, as racer 2 with 5
    // ends up behind racer 3 with 4.
    race.positionRank(4);
    EXPECT_EQ(rc.place[4], 1);
    EXPECT_EQ(rc.place[3], 2);
    EXPECT_EQ(rc.place[2], 3);
    EXPECT_EQ(race.icons[4]->x, 60);
    rc.progress[1] = 4;  // equal to racer 3: no swap
    race.positionRank(1);
    EXPECT_EQ(rc.place[1], 4);
}

TEST(Laps, GatesInOrderThenTheLineCountALapAndTheBestLap) {
    TestRace r({.track = 1, .laps = 3, .session = 2});
    r.toStart();
    auto& race = r.race();
    auto gateCentre = [&](int k, double& x, double& y) {
        centre(trackdata::trackCp(1).gate(k, 1).get("trackCP1")[0].shape, 1, x, y);
    };
    auto visit = [&](double x, double y) {
        r.teleport(x, y);
        // Two frames let the physics bodies follow the moved kart and the sensor contact be
        // handled before the next jump.
        r.frames(2);
    };
    auto lap = [&](bool inOrder) {
        for (int k = 1; k <= 9; ++k) {
            double x, y;
            // The reversed lap visits gates 9 down to 1. Gate 1, the first one due, comes last, so
            // the line is reached with the sequence incomplete.
            gateCentre(inOrder ? k : 10 - k, x, y);
            visit(x, y);
        }
        visit(1370, 1435);
    };
    visit(1370, 1435);  // the first crossing counts from the start (gate counter 9)
    EXPECT_EQ(race.lapText->text, "Lap: 1/3");
    EXPECT_EQ(race.racers.laps, 1);
    EXPECT_EQ(r.t.game().g.BestLap, 10000000) << "the first crossing sets no best lap";
    lap(false);
    EXPECT_EQ(race.racers.laps, 1) << "gates out of order do not count";
    lap(true);
    EXPECT_EQ(race.racers.laps, 2);
    EXPECT_EQ(race.lapText->text, "Lap: 2/3");
    EXPECT_NE(race.lastLapText->text, "Last Lap: 0m 0.0s");
    // The starting value of 10000000 is far above a real lap time, so the first counted lap
    // replaces it. At most 40 frames have passed since the first crossing: two rounds of ten
    // visits, two frames each.
    EXPECT_LT(r.t.game().g.BestLap, 100);
    // Three laps need four crossings, as the first only opens lap 1. These two rounds bring the
    // third and the fourth, and the fourth finishes the race.
    lap(true);
    lap(true);
    EXPECT_TRUE(race.drv.finished);
    EXPECT_EQ(race.lapText->text, "Lap: 3/3") << "the finishing crossing leaves the lap text";
    // Taken before the coast, while the race scene is still current. Once it has been left, the
    // checks read only the globals and the scene manager, not race.
    double timeAtFinish = race.clock.raceValue();
    r.framesWhileOn("game");
    EXPECT_EQ(r.t.game().g.FinalTime, timeAtFinish) << "the coast adds nothing";
    EXPECT_EQ(r.t.pf().scenes.current(), "ad");
    EXPECT_TRUE(r.t.game().g.WriteFile);
    EXPECT_EQ(r.t.game().g.SceneToGo, "raceover");
    r.t.driver().waitMs(1000);
    EXPECT_EQ(r.t.pf().scenes.current(), "raceover");
}

TEST(Pause, StopsClockReplayAndFileAndTheQuitEndsTheRaceOnce) {
    TestRace r({.session = 2});
    r.toStart();
    r.frames(30);
    auto& race = r.race();
    r.t.driver().press("p");
    EXPECT_TRUE(race.paused);
    double clock = race.clock.raceValue();
    int frames = race.raceFrame;
    double x = race.carVisible->x;
    r.t.driver().waitMs(2000);
    EXPECT_EQ(race.clock.raceValue(), clock);
    EXPECT_EQ(race.raceFrame, frames);
    EXPECT_EQ(race.carVisible->x, x);
    EXPECT_EQ(race.butContinue->y, 80);
    r.t.driver().press("escape");  // the back key resumes
    EXPECT_FALSE(race.paused);
    EXPECT_EQ(race.butContinue->y, 400);
    r.t.driver().press("space");  // the nitro button rests for 300 ms after a resume
    EXPECT_FALSE(race.drv.nitroRunning);

    r.t.driver().press("p");
    // The first ending wins: endGame sets raceover as the next scene, and the later quit must
    // neither change that nor close the file again.
    race.endGame();     // the end timer fires during the pause
    race.quitToMenu();  // and a late tap on the menu button does nothing more
    EXPECT_EQ(r.t.game().g.SceneToGo, "raceover");
    std::string file = readFile(r.t.pf().device.documents() / "data.txt");
    // The slash closes a recording, so a second one would show that the file had been ended twice.
    EXPECT_EQ(std::count(file.begin(), file.end(), '/'), 1);
}

TEST(Pause, TheSoundSwitchIsStoredAtOnce) {
    TestRace r;
    r.toStart();
    auto& race = r.race();
    r.t.driver().press("p");
    r.t.driver().tapOn(race.butSoundOn);
    EXPECT_FALSE(race.drv.soundOn);
    // Read without running another frame and with the pause still on, which shows that the switch
    // does not wait for the resume to be saved.
    EXPECT_EQ(*r.t.game().profile().get("SoundOn"), platform::Value(false));
    r.t.driver().waitMs(400);
    EXPECT_EQ(race.butSoundOff->alpha, 1);
}

TEST(Contacts, ASolidOpponentHitBrakesThenGivesItsSpeedAndAGhostTouchesNothing) {
    for (bool ghost : {false, true}) {
        TestRace r({.session = 1, .ghost = ghost});
        r.toStart();
        r.frames(20);
        auto& race = r.race();
        Obj op = race.opponents[0];
        op->speed = 7;
        // Put the opponent right in front of the player's front strip.
        op->x = race.carVisible->x - 24;
        op->y = race.carVisible->y;
        r.frames(1);
        // A solid hit clears F, the same flag a wall hit clears, and puts the opponent's speed of
        // 7 in P. For a ghost, F stays true and P stays 0.
        EXPECT_EQ(race.drv.F, ghost) << "ghost " << ghost;
        EXPECT_EQ(race.drv.P, ghost ? 0 : 7);
        // A shift of 300 pulls the karts apart, so the contact ends in the next frame and F comes
        // back.
        op->y += 300;
        r.frames(1);
        EXPECT_TRUE(race.drv.F);
    }
}

TEST(Contacts, ARearBumpDoublesTheSpeedForTheOverlapThenGivesItBack) {
    TestRace r({.session = 1});
    r.toStart();
    r.frames(20);
    auto& race = r.race();
    Obj op = race.opponents[0];
    double before = race.drv.s;
    // Behind the player's kart (which faces smaller x): over its rear strip only.
    op->x = race.carVisible->x + 36;  // the kart moves on by its speed before the step
    op->y = race.carVisible->y;
    r.frames(1);
    EXPECT_TRUE(race.drv.B);
    // The frame's normal gain of 0.2 is added before the bump saves the speed. From 4.0, for
    // example, 4.2 is saved and the kart runs at 8.4.
    EXPECT_NEAR(race.drv.savedSpeed, before + 0.2, 1e-9);
    EXPECT_NEAR(race.drv.s, 2 * race.drv.savedSpeed, 1e-9) << "doubled, and held while bumped";
    op->y += 300;
    r.frames(1);
    EXPECT_FALSE(race.drv.B);
    // The saved speed comes back in the very frame the overlap ends, with no further gain added in
    // that frame.
    EXPECT_NEAR(race.drv.s, race.drv.savedSpeed, 1e-9) << "the speed from before, given back";
}

}  // namespace
}  // namespace brimble::race
