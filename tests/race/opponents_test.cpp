// The opponents: the loaders' draws and drives, the recorded drives themselves, and the
// online race "game2" with its one replayed opponent.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "../../tools/pathrec/measure.h"
#include "race/computerplayer.h"
#include "race/loadrace.h"
#include "race/race_support.h"
#include "shell/helpers.h"
#include "trackdata/paths.h"
#include "trackdata/shapes.h"

namespace brimble::race {
namespace {

using test::TestGame;
using test::TestGameOptions;

TEST(LoadRace, DrawsThreeDistinctOpponentsNeverThePlayersKartUniformly) {
    TestGame t({.seed = 7});
    t.start();
    for (int player : {1, 5, 9}) {
        std::map<std::vector<int>, int> seen;
        const int draws = 6000;
        for (int i = 0; i < draws; ++i) {
            drawOpponents(t.game(), player);
            std::vector<int> k{t.game().g.OpKart2, t.game().g.OpKart3, t.game().g.OpKart4};
            ASSERT_EQ(std::set<int>(k.begin(), k.end()).size(), 3u);
            for (int x : k) {
                ASSERT_GE(x, 1);
                ASSERT_LE(x, 8);
                ASSERT_NE(x, player);
            }
            ++seen[k];
        }
        size_t triples = player == 9 ? 336 : 210;
        EXPECT_EQ(seen.size(), triples) << "every ordered triple comes up, player on " << player;
        for (auto& [k, n] : seen) EXPECT_LT(n, 4.0 * draws / triples) << "far too often";
    }
}

TEST(LoadRace, ASingleRaceSplitsTheDrivesAndLetsTheTextsGo) {
    TestGame t({.seed = 3});
    t.start();
    auto& g = t.game().g;
    t.game().profile().set("Session", 1);
    t.game().profile().set("CurrentTrack", 6);
    t.game().gotoScene("loadrace");
    t.driver().frames(1);
    EXPECT_TRUE(g.Path2.empty() && g.Path3.empty() && g.Path4.empty());
    auto drive = trackdata::trackPaths(6).drive(3, g.OpKart3);
    ASSERT_TRUE(drive);
    EXPECT_EQ(g.OpGame3, shell::splitFields(*drive, ','));
    EXPECT_EQ(g.OpGame3.back(), "/");
    t.driver().press("escape");
    t.driver().waitMs(500);
    EXPECT_EQ(t.pf().scenes.current(), "game") << "back does nothing; 500 ms later the race";

    t.game().profile().set("Session", 2);
    t.game().gotoScene("loadrace");
    t.driver().frames(1);
    EXPECT_TRUE(g.OpGame2.empty() && g.OpGame3.empty() && g.OpGame4.empty()) << "practice";

    g.OpGame = {"1", "2", "3", "4", "/"};
    t.game().gotoScene("loadrace2");
    t.driver().frames(1);
    EXPECT_TRUE(g.OpGame.empty());
    t.driver().waitMs(500);
    EXPECT_EQ(t.pf().scenes.current(), "game2");
}

TEST(DriveModules, CreatePathSetsOnlyItsGlobalAndOnlyForKarts1To8) {
    for (int slot : {2, 3, 4}) {
        shell::Globals g;
        g.Path2 = "keep2";
        g.Path3 = "keep3";
        g.Path4 = "keep4";
        race::createPath(g, 6, slot, 5);
        const auto drive = trackdata::trackPaths(6).drive(slot, 5);
        ASSERT_TRUE(drive);
        const std::string* paths[] = {&g.Path2, &g.Path3, &g.Path4};
        for (int other : {2, 3, 4}) {
            const std::string want = other == slot ? *drive : "keep" + std::to_string(other);
            EXPECT_EQ(*paths[other - 2], want) << "Path" << other << " after slot " << slot;
        }
    }
    shell::Globals g;
    g.Path2 = "keep2";
    for (int k : {0, 9, -1}) {
        race::createPath(g, 6, 2, k);
        EXPECT_EQ(g.Path2, "keep2") << "kart " << k;
    }
}

TEST(DriveModules, EveryDriveIsARaceFileThatStartsWithTheCommonBeginning) {
    const std::string common =
        "-0.2,0,270,0,-0.41,0,270,0,-0.6,0,270,0,-0.81,0,270,0,-1,0,270,1,-1.2,0,270,1,"
        "-1.41,0,270,1,-1.6,0,270,1,-1.81,0,270,1,-2,0,270,1,-2.2,0,270,2,-2.41,0,270,2,"
        "-2.6,0,270,2,-2.81,0,270,2,";
    for (int t = 1; t <= 8; ++t)
        for (int s = 2; s <= 4; ++s)
            for (int k = 1; k <= 8; ++k) {
                auto d = trackdata::trackPaths(t).drive(s, k);
                ASSERT_TRUE(d) << t << " " << s << " " << k;
                EXPECT_EQ(d->substr(0, common.size()), common) << t << " " << s << " " << k;
                EXPECT_EQ(d->back(), '/');
                EXPECT_EQ(d->find_first_not_of("0123456789-.,/"), std::string::npos);
                EXPECT_EQ(shell::splitFields(*d, ',').size() % 4, 1u);
            }
}

// Whether a kart's whole-kart rectangle (24 x 44, turned with it) reaches into any wall.
bool touchesAny(const platform::Node& kart, const std::vector<platform::FixtureDef>& walls) {
    double r = kart.rotation * 3.14159265358979323846 / 180, cs = std::cos(r), sn = std::sin(r);
    std::vector<std::pair<double, double>> corners;
    for (auto [x, y] :
         {std::pair{-12.0, -22.0}, {12.0, -22.0}, {12.0, 22.0}, {-12.0, 22.0}, {0.0, 0.0}})
        corners.emplace_back(kart.x + x * cs - y * sn - 1000, kart.y + x * sn + y * cs - 1000);
    for (const auto& w : walls) {
        size_t n = w.shape.size() / 2;
        for (auto [px, py] : corners) {
            int sign = 0;
            bool inside = true;
            for (size_t i = 0; i < n && inside; ++i) {
                double ax = w.shape[2 * i], ay = w.shape[2 * i + 1];
                double bx = w.shape[2 * ((i + 1) % n)], by = w.shape[2 * ((i + 1) % n) + 1];
                double c = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
                int s = c > 0 ? 1 : c < 0 ? -1 : 0;
                if (s && sign && s != sign) inside = false;
                if (s) sign = s;
            }
            if (inside) return true;
        }
    }
    return false;
}

// A drive replayed from its own slot in a single race: seven laps, no wall on the way.
TEST(DriveModules, ReplayedDrivesFinishSevenLapsFromTheirSlots) {
    struct Case {
        int track, slot, kart;
    } cases[] = {{1, 2, 1}, {3, 4, 8}, {4, 3, 5}, {7, 2, 6}, {8, 4, 3}};
    for (const Case& c : cases) {
        test::TestRace r({.track = c.track, .laps = 7, .session = 1, .ghost = true});
        auto& g = r.t.game().g;
        auto& race = r.race();
        std::vector<std::string>* lists[3] = {&g.OpGame2, &g.OpGame3, &g.OpGame4};
        *lists[c.slot - 2] =
            shell::splitFields(*trackdata::trackPaths(c.track).drive(c.slot, c.kart), ',');
        r.toStart();
        // Keep the player out of the way on the grid: only the opponent drives.
        race.drv.M = 0;
        race.drv.a = 0;
        auto walls = trackdata::trackHit(c.track).physicsDatahit(1).get("track1hit");
        Obj kart = race.opponents[static_cast<size_t>(c.slot - 2)];
        int frames = 0, wallFrames = 0;
        while (race.racers.crossings[static_cast<size_t>(c.slot)] < 8 && frames < 30 * 300) {
            r.frames(1);
            ++frames;
            if (touchesAny(*kart, walls)) ++wallFrames;
        }
        EXPECT_EQ(wallFrames, 0) << "track " << c.track << " slot " << c.slot << " kart " << c.kart;
        EXPECT_EQ(race.racers.crossings[static_cast<size_t>(c.slot)], 8)
            << "track " << c.track << " slot " << c.slot << " kart " << c.kart;
        EXPECT_TRUE(race.replay->kart(static_cast<size_t>(c.slot - 2)).finished);
    }
}

// Every committed drive replayed as a single race replays it, three karts at a time: each
// finishes its seven laps with its box clear of the walls and bridge rails, the karts keep the
// ladder, and over every triple of distinct karts the loader can draw the three computer karts
// overlap in under 1% of race frames and never for longer than a second.
TEST(DriveModules, TheComputerKartsKeepTheirLinesApartTheLadderAndClearOfTheWalls) {
    // Each race in a fresh game; no pictures are needed to replay drives.
    struct Host : pathrec::RaceHost {
        test::TempDir noAssets;
        TestGame t{{.assetDir = noAssets.path()}};
        Host() { t.start(); }
        platform::Platform& platform() override { return t.pf(); }
        shell::Game& game() override { return t.game(); }
    };
    const pathrec::RaceHosts hosts = [] { return std::make_unique<Host>(); };
    for (int t = 1; t <= 8; ++t) {
        pathrec::TrackDrives drives;
        for (int s = 0; s < pathrec::kSlots; ++s)
            for (int k = 0; k < pathrec::kKarts; ++k)
                drives[size_t(s)][size_t(k)] = trackdata::trackPaths(t).drive(s + 2, k + 1);
        pathrec::TrackTraces traces = pathrec::replayTrack(t, drives, hosts);
        for (int s = 0; s < pathrec::kSlots; ++s)
            for (int k = 0; k < pathrec::kKarts; ++k) {
                const auto& trace = traces[size_t(s)][size_t(k)];
                ASSERT_TRUE(trace) << "track " << t << " slot " << s + 2 << " kart " << k + 1;
                EXPECT_GT(trace->finishFrame, 0)
                    << "track " << t << " slot " << s + 2 << " kart " << k + 1 << " finishes";
                EXPECT_EQ(trace->wallFrames, 0)
                    << "track " << t << " slot " << s + 2 << " kart " << k + 1 << " in a wall";
            }
        EXPECT_EQ(pathrec::ladderFault(pathrec::meanLaps(traces)), "") << "track " << t;
        pathrec::OverlapFigures o = pathrec::measureOverlap(traces);
        EXPECT_EQ(o.triples, 336);
        EXPECT_LT(o.share(), pathrec::kMaxOverlapShare) << "track " << t;
        EXPECT_LE(o.longest, pathrec::kMaxOverlapFrames)
            << "track " << t << ": karts " << o.worstLongest.karts[0] << ", "
            << o.worstLongest.karts[1] << ", " << o.worstLongest.karts[2];
    }
}

// What the recorder reads to shorten an overlap: a triple's longest overlap, the slots whose
// karts were in it, and the frames by which overlaps ran past the limit. Karts stand still, so
// whoever stands on another kart overlaps it for as long as it stands there.
TEST(DriveModules, TheOverlapMeasureNamesTheSlotsOfTheLongestOverlapAndItsExcess) {
    auto standing = [](double x, int frames) {
        pathrec::Trace t;
        t.poses.assign(size_t(frames), pathrec::Pose{x, 0, 0});
        t.finishFrame = frames;
        return t;
    };
    // Kart 1 on slot 2 and kart 2 on slot 4 share a spot for 45 frames; every other kart
    // stands on a spot of its own, 100 units apart. Only triples holding both overlap.
    pathrec::TrackTraces traces;
    for (int s = 0; s < pathrec::kSlots; ++s)
        for (int k = 0; k < pathrec::kKarts; ++k)
            traces[size_t(s)][size_t(k)] = standing(100.0 * (s * pathrec::kKarts + k), 45);
    traces[2][1] = standing(0, 45);  // on kart 1 of slot 2's spot
    pathrec::OverlapFigures o = pathrec::measureOverlap(traces);
    EXPECT_EQ(o.longest, 45);
    EXPECT_EQ(o.worstLongest.karts[0], 1);
    EXPECT_EQ(o.worstLongest.karts[2], 2);
    EXPECT_EQ(o.worstLongest.longestSlots, 0b101u);  // slots 2 and 4
    // The six karts that can stand on slot 3 beside them: six triples, 15 frames past each.
    EXPECT_EQ(o.excessFrames, 6 * (45 - pathrec::kMaxOverlapFrames));
    EXPECT_FALSE(o.holds());
}

TEST(DriveModules, TheLadderRuleNamesTheKartThatBreaksIt) {
    using Laps = std::array<std::optional<double>, 8>;
    struct Case {
        Laps laps;
        const char* fault;  // the start of the fault, or "" when the ladder holds
    } cases[] = {
        {{14.1, 14.1, 13.5, 12.9, 12.4, 12.0, 11.8, 11.5}, ""},
        {{14.1, 14.3, 13.5, 12.9, 12.4, 12.0, 11.8, 11.5}, ""},  // kart 2 may trail kart 1
        {{14.1, 13.4, 13.5, 12.9, 12.4, 12.0, 11.8, 11.5},
         "kart 3 (13.50 s a lap) is not faster "
         "than kart 2"},
        {{14.1, 14.1, 13.5, 12.9, 12.4, 12.0, 12.0, 11.5}, "kart 7"},
        {{14.1, 14.1, 13.5, 12.9, 13.0, 12.0, 11.8, 11.5}, "kart 5"},
        {{14.1, std::nullopt, 13.5, std::nullopt, 12.4, 12.0, 11.8, 11.5}, ""},  // only those there
    };
    for (const Case& c : cases) {
        std::string fault = pathrec::ladderFault(c.laps);
        EXPECT_EQ(fault.substr(0, std::string(c.fault).size()), c.fault) << fault;
        EXPECT_EQ(fault.empty(), std::string(c.fault).empty()) << fault;
    }
}

// A driver given a lane drives beside the centre line by that much: on track 1's start
// straight, where the centre line runs at y = 1436.
TEST(Autopilot, ADriverKeepsToItsLaneBesideTheCentreLine) {
    for (double lane : {0.0, 40.0, -40.0}) {
        test::TestRace r({.track = 1, .session = 2});
        r.toStart();
        auto& race = r.race();
        ComputerPlayer player(1, {.lane = lane});
        for (int f = 0; f < 80; ++f) {
            player.press(r.t.pf().input, race, 0);
            r.frames(1);
        }
        EXPECT_LT(race.carVisible->x, 1000) << "still on the straight, well on the way";
        EXPECT_NEAR(race.carVisible->y, 1436 - lane, 8) << "lane " << lane;
    }
}

// Builds "game2" with the hand-off globals of a pick.
test::TestRace& online(test::TestRace& r, platform::Value side, bool ghostMulti,
                       std::vector<std::string> opponent, const char* scene = "game2") {
    auto& g = r.t.game().g;
    g.SideID = side;
    g.OtherCar = platform::Value("5");
    g.OtherColor = platform::Value("3");
    g.OpGame = std::move(opponent);
    r.t.game().profile().set("GhostModeMulti", ghostMulti);
    r.t.game().profile().set("NumLapsMulti", 3);
    r.t.game().gotoScene(scene);
    r.t.driver().frames(1);
    return r;
}

TEST(OnlineRace, SideIdOnePutsThePlayerOnSlotTwoAndTheOpponentOnSlotOne) {
    struct Case {
        int session;
        platform::Value side;
        double playerY, opponentY, worldY, playerDotY;
    } cases[] = {{3, platform::Value("1"), 1475, 1395, -1315, 93},
                 {3, platform::Value("2"), 1395, 1475, -1235, 91},
                 {4, platform::Value("1"), 1395, 1475, -1235, 91}};
    for (const Case& c : cases) {
        test::TestRace r({.session = c.session});
        online(r, c.side, true, {});
        auto& race = r.race();
        EXPECT_EQ(race.carVisible->y, c.playerY);
        EXPECT_EQ(race.opponents[0]->y, c.opponentY);
        EXPECT_EQ(race.world->y, c.worldY);
        EXPECT_EQ(race.dots[1]->y, c.playerDotY);
        EXPECT_EQ(*race.opponents[0]->hue, 110) << "kart 5, paint job 3, from texts";
        EXPECT_EQ(race.icons[2]->alpha, c.session == 4 ? 0 : 0.5);
        EXPECT_FALSE(race.icons[3]) << "two places only";
    }
}

TEST(OnlineRace, ACreatedRaceAlwaysEndsInUploadFirstAndRecorded) {
    test::TestRace r({.session = 4});
    online(r, platform::Value("1"), false, {});
    auto& race = r.race();
    EXPECT_TRUE(race.ghost);
    EXPECT_TRUE(race.recordFlag);
    EXPECT_EQ(race.opponents[0]->alpha, 0);
    r.toStart();
    race.racers.finalTracking = true;
    race.positionRank(1);
    race.drv.finished = true;
    race.drv.s = 0;
    r.framesWhileOn("game2");
    EXPECT_EQ(r.t.pf().scenes.current(), "upload");
    EXPECT_EQ(r.t.game().g.FinalPosition, 1);
    EXPECT_TRUE(r.t.game().g.WriteFile);
}

TEST(OnlineRace, TheGhostSwitchDecidesContactAndRecording) {
    for (bool ghostMulti : {true, false}) {
        test::TestRace r({.session = 3});
        online(r, platform::Value("2"), ghostMulti, {});
        auto& race = r.race();
        EXPECT_EQ(race.ghost, ghostMulti);
        EXPECT_EQ(race.recordFlag, ghostMulti);
        r.toStart();
        r.frames(20);
        Obj op = race.opponents[0];
        op->speed = 6;
        op->x = race.carVisible->x - 24;
        op->y = race.carVisible->y;
        r.frames(1);
        EXPECT_EQ(race.drv.F, ghostMulti);
    }
}

TEST(OnlineRace, TheOpponentCountsGatesInOrderAndFinishesOnItsLapsPlusOneCrossing) {
    test::TestRace r({.session = 3});
    online(r, platform::Value("2"), true, {});
    auto& race = r.race();
    r.toStart();
    Obj op = race.opponents[0];
    auto visit = [&](double x, double y) {
        op->x = x;
        op->y = y;
        r.frames(2);
        op->x = 100;  // off everything between two visits
        op->y = 100;
        r.frames(2);
    };
    auto gate = [&](int k) {
        auto shape = trackdata::trackCp(1).gate(k, 1).get("trackCP1")[0].shape;
        double x = 0, y = 0;
        for (size_t i = 0; i < shape.size(); i += 2) x += shape[i], y += shape[i + 1];
        visit(1000 + x / 4, 1000 + y / 4);
    };
    visit(1370, 1435);
    EXPECT_EQ(race.racers.crossings[2], 1);
    for (int k = 1; k <= 9; ++k)
        if (k != 5) gate(k);  // gate 5 skipped: nothing after it counts
    visit(1370, 1435);
    EXPECT_EQ(race.racers.crossings[2], 1);
    for (int lap = 0; lap < 3; ++lap) {
        for (int k = 5; k <= 9; ++k) gate(k);
        visit(1370, 1435);
        if (lap < 2) {
            for (int k = 1; k <= 4; ++k) gate(k);
        }
    }
    EXPECT_EQ(race.racers.crossings[2], 4);
    EXPECT_TRUE(race.replay->kart(0).finished);
    EXPECT_EQ(op->alpha, 0.4);
}

TEST(OnlineRace, APlayersRecordedRaceReplayedFromTheSameSideRetracesItsPath) {
    // Drive a practice race briefly, recording; then race against that file as an opponent.
    test::TestRace first({.track = 1, .laps = 3, .session = 2});
    first.toStart();
    auto& a = first.race();
    a.drv.u = -1;
    std::vector<std::pair<double, double>> path;
    for (int f = 0; f < 120; ++f) {
        if (f == 40) a.drv.u = 0;
        first.frames(1);
        path.emplace_back(a.carVisible->x, a.carVisible->y);
    }
    a.quitToMenu();
    std::ifstream in(first.t.pf().device.documents() / "data.txt");
    std::stringstream text;
    text << in.rdbuf();

    test::TestRace second({.session = 3});
    online(second, platform::Value("2"), true, shell::splitFields(text.str(), ','));
    auto& b = second.race();
    second.toStart();
    // The opponent started on slot 2 (side 0), the recording on slot 1: 80 apart in y.
    for (int f = 0; f < 120; ++f) {
        second.frames(1);
        if (f == 50 || f == 110) {
            EXPECT_NEAR(b.opponents[0]->x, path[static_cast<size_t>(f)].first, 1.0) << f;
            EXPECT_NEAR(b.opponents[0]->y - 80, path[static_cast<size_t>(f)].second, 1.0) << f;
        }
    }
}

}  // namespace
}  // namespace brimble::race
