// The shape loaders: a fresh set per call, every coordinate times the scale (1 when missing),
// the same body names and fixture values on every track, and track files that cannot be read
// leaving their track empty instead of stopping the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "support/testgame.h"
#include "trackdata/shapes.h"

namespace brimble::trackdata {

namespace {

// Joins the fixtures' numbers in fixture order and returns a copy, so the result outlives a
// temporary set passed in. Where one fixture ends and the next begins is lost.
std::vector<double> coordinates(const ShapeSet& set, const std::string& body) {
    std::vector<double> all;
    for (const ShapeFixture& f : set.get(body))
        all.insert(all.end(), f.shape.begin(), f.shape.end());
    return all;
}

// Takes the vector by value, so the caller's stored numbers stay as they were for the next
// comparison.
std::vector<double> times(std::vector<double> v, double k) {
    for (double& x : v) x *= k;
    return v;
}

// One row per loader, behind a common signature, so that each rule below is checked on all of them
// with the same loop.
struct Loader {
    const char* name;
    // An empty optional stands for a call without a scale, which is not the same as a scale of 0.
    std::function<ShapeSet(int track, std::optional<double> scale)> load;
    // The key the loaded set must hold. The three gate loaders share one key, so the key does not
    // tell gates apart.
    const char* body;
};

// The lambdas take the scale as auto and pass it on unchanged. The bridge row ignores the track,
// so its one set is simply checked again for each track.
const Loader kLoaders[] = {
    {"physicsData", [](int t, auto s) { return trackMask(t).physicsData(s); }, "track1"},
    {"physicsDatahit", [](int t, auto s) { return trackHit(t).physicsDatahit(s); }, "track1hit"},
    {"physicsData1", [](int t, auto s) { return trackCp(t).physicsData1(s); }, "trackCP1"},
    {"physicsData5", [](int t, auto s) { return trackCp(t).physicsData5(s); }, "trackCP1"},
    {"physicsData9", [](int t, auto s) { return trackCp(t).physicsData9(s); }, "trackCP1"},
    {"physicsDataBridge", [](int, auto s) { return bridge.physicsDataBridge(s); }, "bridge"},
};

TEST(ShapeLoaders, EverySetHoldsOneBodyNamedAlikeOnEveryTrack) {
    for (const Loader& l : kLoaders)
        for (int track = 1; track <= kTracks; ++track) {
            ShapeSet set = l.load(track, 1);
            // Fatal on purpose: the next line reads the first entry of the map, which an empty set
            // does not have.
            ASSERT_EQ(set.data.size(), 1u) << l.name << " of track " << track;
            EXPECT_EQ(set.data.begin()->first, l.body) << l.name << " of track " << track;
            EXPECT_FALSE(set.get(l.body).empty()) << l.name << " of track " << track;
        }
}

TEST(ShapeLoaders, FixturesCarryTheFixedPhysicsValues) {
    for (const Loader& l : kLoaders) {
        // The set is kept in a named variable so that it lives for the whole loop over its
        // fixtures.
        const ShapeSet set = l.load(4, 1);
        for (const ShapeFixture& f : set.get(l.body)) {
            EXPECT_EQ(f.id, "") << l.name;
            EXPECT_EQ(f.density, 2) << l.name;
            EXPECT_EQ(f.friction, 0) << l.name;
            EXPECT_EQ(f.bounce, 0) << l.name;
            EXPECT_EQ(f.categoryBits, 1) << l.name;
            // 65535 has all 16 mask bits set.
            EXPECT_EQ(f.maskBits, 65535) << l.name;
            // Shapes are flat x, y pairs, so an odd count would leave half a vertex.
            EXPECT_EQ(f.shape.size() % 2, 0u) << l.name;
        }
    }
}

TEST(ShapeLoaders, EachCallScalesItsOwnFreshSet) {
    for (const Loader& l : kLoaders) {
        SCOPED_TRACE(l.name);
        // Loaded without a scale, these numbers are the yardstick for every other load in the
        // loop.
        std::vector<double> stored = coordinates(l.load(2, std::nullopt), l.body);
        EXPECT_EQ(coordinates(l.load(2, 1), l.body), stored);
        // Twice at scale 4: both four times the stored values, never sixteen.
        EXPECT_EQ(coordinates(l.load(2, 4), l.body), times(stored, 4));
        ShapeSet second = l.load(2, 4);
        EXPECT_EQ(coordinates(second, l.body), times(stored, 4));
        // Scale 0 must give zeros, not fall back to 1 as a missing scale does. Negative
        // coordinates become -0.0, which compares equal to 0.
        EXPECT_EQ(coordinates(l.load(2, 0), l.body), times(stored, 0));
        // Writes into a set already handed out, then loads again: if sets shared their storage,
        // 12345 would turn up in the new one.
        second.data.begin()->second.front().shape[0] = 12345;
        EXPECT_EQ(coordinates(l.load(2, std::nullopt), l.body), stored);
    }
}

TEST(ShapeLoaders, TrackTwosFirstRoadVertexComesOutFourTimesAtScaleFour) {
    // The file is read directly for its unscaled numbers, and the loader's result is compared with
    // those rather than with figures written here.
    const auto file = readTrackData(BRIMBLE_DATA_DIR "/tracks/track2.json");
    ASSERT_FALSE(file.road.empty());
    const ShapeSet set = track2mask.physicsData(4);
    const std::vector<double>& first = set.get("track1").front().shape;
    // Exact comparison is sound because multiplying a double by 4 changes only its exponent.
    EXPECT_EQ(first[0], 4 * file.road[0][0]);
    EXPECT_EQ(first[1], 4 * file.road[0][1]);
}

TEST(ShapeLoaders, EachGateLoaderReturnsItsOwnGateAlone) {
    const auto file = readTrackData(BRIMBLE_DATA_DIR "/tracks/track3.json");
    // Guards the indexing below, which reads one entry of the file for each gate number.
    ASSERT_EQ(file.gates.size(), size_t(kGates));
    for (int k = 1; k <= kGates; ++k) {
        const ShapeSet set = track3cp.gate(k, 1);
        const auto& fixtures = set.get("trackCP1");
        ASSERT_EQ(fixtures.size(), 1u) << "gate " << k;
        // Gate numbers start at 1 and the file's list at 0, so gate 1 is compared with entry 0 and
        // gate 9 with entry 8.
        EXPECT_EQ(fixtures[0].shape, file.gates[size_t(k - 1)]) << "gate " << k;
    }
}

TEST(ShapeLoaders, TheBridgeSetYieldsItsTwoRailsTopFirst) {
    const ShapeSet set = bridge.physicsDataBridge(1);
    const auto& rails = set.get("bridge");
    ASSERT_EQ(rails.size(), 2u);
    // The order matters as well as the numbers: the rail with negative y, higher on the screen,
    // comes first.
    EXPECT_EQ(rails[0].shape,
              (std::vector<double>{38, -119, -42, -122, -40, -145, 38, -145, 53, -138, 52, -119}));
    EXPECT_EQ(rails[1].shape,
              (std::vector<double>{53, 126, 39, 134, -41, 133, -42, 113, 40, 108, 54, 109}));
}

// Asking for an unknown name must give an empty list that a caller can loop over.
TEST(ShapeLoaders, ABodyTheSetDoesNotHoldHasNoFixtures) {
    EXPECT_TRUE(bridge.physicsDataBridge(1).get("track1").empty());
}

// Tries both sides of the range: 9 is just above it, 0 just below, and -1 is negative.
TEST(ShapeLoaders, ATrackOutsideOneToEightLoadsEmptySets) {
    EXPECT_TRUE(trackMask(9).physicsData(4).get("track1").empty());
    EXPECT_TRUE(trackHit(0).physicsDatahit(1).get("track1hit").empty());
    EXPECT_TRUE(trackCp(-1).physicsData1(1).get("trackCP1").empty());
    EXPECT_TRUE(trackCentreline(9).empty());
}

TEST(ShapeLoaders, EveryTrackHasACentreLine) {
    for (int track = 1; track <= kTracks; ++track) EXPECT_GT(trackCentreline(track).size(), 100u);
}

struct BadFile {
    const char* what;
    const char* text;  // nullptr: no file at all
};

// The vertex rows sit just outside 3 to 8: 4 numbers make two vertices, 18 make nine, and 7 do not
// pair up. The last row has nine four-cornered gates, but its centre line entry holds two numbers
// where a good one has three.
const BadFile kBadFiles[] = {
    {"missing", nullptr},
    {"not JSON", "{\"road\": [[1, 2, 3"},
    {"not an object", "[1, 2, 3]"},
    {"no walls", R"({"road": [[0,0, 1,0, 1,1]], "gates": []})"},
    {"two vertices", R"({"road": [[0,0, 1,0]], "walls": [], "gates": []})"},
    {"odd count", R"({"road": [[0,0, 1,0, 1,1, 2]], "walls": [], "gates": []})"},
    {"nine vertices",
     R"({"road": [[0,0,1,0,2,0,3,0,4,0,5,0,6,0,7,0,8,0]], "walls": [], "gates": []})"},
    {"text coordinate", R"({"road": [[0,"0", 1,0, 1,1]], "walls": [], "gates": []})"},
    {"eight gates", R"({"road": [], "walls": [], "gates": [[0,0,1,0,1,1,0,1],[0,0,1,0,1,1,0,1],
        [0,0,1,0,1,1,0,1],[0,0,1,0,1,1,0,1],[0,0,1,0,1,1,0,1],[0,0,1,0,1,1,0,1],
        [0,0,1,0,1,1,0,1],[0,0,1,0,1,1,0,1]]})"},
    {"triangle gate", R"({"road": [], "walls": [], "gates": [[0,0,1,0,1,1]]})"},
    {"bad centre line", R"({"road": [], "walls": [], "gates": [[0,0,1,0,1,1,0,1],[0,0,1,0,1,1,0,1],
        [0,0,1,0,1,1,0,1],[0,0,1,0,1,1,0,1],[0,0,1,0,1,1,0,1],[0,0,1,0,1,1,0,1],
        [0,0,1,0,1,1,0,1],[0,0,1,0,1,1,0,1],[0,0,1,0,1,1,0,1]], "centerline": [[1, 2]]})"},
};

TEST(TrackFiles, AFileThatCannotBeReadGivesAnEmptyTrackAndOneLineOnStderr) {
    test::TempDir dir;
    for (const BadFile& bad : kBadFiles) {
        SCOPED_TRACE(bad.what);
        std::filesystem::path file = dir.path() / "track.json";
        // Every row uses the same path, so the previous row's file must go first; otherwise the
        // row without text would read it.
        std::filesystem::remove(file);
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the read.
        if (bad.text) std::ofstream(file) << bad.text;
        testing::internal::CaptureStderr();
        TrackData d = readTrackData(file.string());
        std::string err = testing::internal::GetCapturedStderr();
        // All four lists must be empty, including those listed ahead of the faulty part, so no
        // half-read track gets through.
        EXPECT_TRUE(d.road.empty() && d.walls.empty() && d.gates.empty() && d.centreline.empty());
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

TEST(TrackFiles, AWellFormedFileIsReadWhole) {
    test::TempDir dir;
    std::filesystem::path file = dir.path() / "track.json";
    std::ofstream(file) << R"({"road": [[0.5, 0, 1, 0, 1, 1]], "walls": [[0,0, 2,0, 2,2, 0,2]],
        "gates": [[0,0,1,0,1,1,0,1],[0,0,1,0,1,1,0,1],[0,0,1,0,1,1,0,1],[0,0,1,0,1,1,0,1],
        [0,0,1,0,1,1,0,1],[0,0,1,0,1,1,0,1],[0,0,1,0,1,1,0,1],[0,0,1,0,1,1,0,1],
        [0,0,1,0,1,1,0,1]], "centerline": [[1370, 1435, 150]]})";
    TrackData d = readTrackData(file.string());
    ASSERT_EQ(d.road.size(), 1u);
    // The 0.5 shows that fractions survive the reading.
    EXPECT_EQ(d.road[0], (std::vector<double>{0.5, 0, 1, 0, 1, 1}));
    EXPECT_EQ(d.walls.size(), 1u);
    EXPECT_EQ(d.gates.size(), 9u);
    ASSERT_EQ(d.centreline.size(), 1u);
    // A centre line entry is x, y and width, so the third number, 150, must land in the width.
    EXPECT_EQ(d.centreline[0].width, 150);
}

}  // namespace

}  // namespace brimble::trackdata
