// Uploads checked for what a real race can be: every committed drive and races the game itself
// recorded and uploaded pass; races that no kart can have driven are refused, by the check and
// through the real server, which then stores nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "harness.h"
#include "race_check.h"

namespace brimble::server::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const std::string kTracks = BRIMBLE_TRACKS_DIR;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Races the game recorded and uploaded itself (bench/online-run.script: a created race on slot 1,
// then the challenge of it from slot 2), with the time the game sent.
struct GameRace {
    const char* file;
    int track, laps, side;
    std::int64_t tenths;
};
constexpr GameRace kGameRaces[] = {
    {"track1_laps5_side1.txt", 1, 5, 1, 664},
    {"track1_laps5_side2.txt", 1, 5, 2, 663},
};

// The first `samples` samples of a race file, ended as a race file is.
std::string firstSamples(const std::string& file, int samples) {
    std::size_t end = 0;
    for (int values = 0; values < 4 * samples && end < file.size(); ++values) {
        end = file.find(',', end) + 1;
    }
    return file.substr(0, end) + "/";
}

std::string gameRace(const GameRace& race) {
    return readFile(fs::path(__FILE__).parent_path() / "races" / race.file);
}

class RaceCheckTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string why;
        check_ = RaceCheck::load(kTracks, why).release();
        ASSERT_TRUE(check_) << why;
    }
    static void TearDownTestSuite() {
        delete check_;
        check_ = nullptr;
    }

    static std::optional<std::string> problem(const std::string& file, int track, int laps,
                                              int side, std::int64_t tenths) {
        return check_->problem(
            file, {.track = track, .laps = laps, .startSide = side, .timeTenths = tenths});
    }

    static inline RaceCheck* check_ = nullptr;
};

TEST_F(RaceCheckTest, EveryCommittedDrivePassesAsTheSevenLapRaceItIs) {
    for (int track = 1; track <= 8; ++track) {
        for (int slot = 2; slot <= 4; ++slot) {
            for (int kart = 1; kart <= 8; ++kart) {
                const CommittedDrive drive = committedDrive(track, slot, kart);
                ASSERT_GT(drive.tenths, 0) << track << "/" << slot << "/" << kart;
                EXPECT_EQ(problem(drive.file, track, 7, slot, drive.tenths), std::nullopt)
                    << "track " << track << " slot " << slot << " kart " << kart;
            }
        }
    }
}

TEST_F(RaceCheckTest, RacesTheGameRecordedPassWithTheTimeItSent) {
    for (const GameRace& race : kGameRaces) {
        const std::string file = gameRace(race);
        ASSERT_FALSE(file.empty()) << race.file;
        EXPECT_EQ(problem(file, race.track, race.laps, race.side, race.tenths), std::nullopt)
            << race.file;
        // Its time, to the few frames a replay can differ, and no other.
        EXPECT_EQ(problem(file, race.track, race.laps, race.side, race.tenths + 2),
                  "timer does not match the race file")
            << race.file;
        EXPECT_EQ(problem(file, race.track, race.laps, race.side, race.tenths - 2),
                  "timer does not match the race file")
            << race.file;
        // Its own track only: on another the same samples leave the road.
        EXPECT_NE(problem(file, 2, race.laps, race.side, race.tenths), std::nullopt) << race.file;
    }
}

// Real races altered so that no kart can have driven them, each against one rule.
TEST_F(RaceCheckTest, RacesNoKartCanDriveAreRefused) {
    const std::string real = gameRace(kGameRaces[0]);
    const std::int64_t tenths = kGameRaces[0].tenths;
    const CommittedDrive seven = committedDrive(1, 2, 1);
    const std::string tail = "0,0,270,0,/";

    std::string teleport = real;  // one sample jumps 200 units
    teleport.replace(teleport.find("-0.6,0,270,0,"), 13, "-200,0,270,0,");
    std::string flying = real;  // the first second left out: it starts at speed
    for (int i = 0; i < 30 * 4; ++i) flying.erase(0, flying.find(',') + 1);
    const std::string halfway =
        firstSamples(real, static_cast<int>(std::count(real.begin(), real.end(), ',') / 8));
    std::string lingering = real.substr(0, real.size() - 1);  // 150 frames at rest after the end
    for (int i = 0; i < 50; ++i) lingering += "0,0,270,0,";
    lingering += "/";
    // Straight through the margin south of the grid, within a kart's speed.
    std::string wall;
    for (int i = 0; i < 51; ++i) wall += "0,3,180,3,";
    for (int i = 0; i < 100; ++i) wall += "0,9,180,9,";
    wall += "/";
    // Over the line and back, again and again, past no gate: no lap is counted.
    std::string shuttle;
    for (int i = 0; i < 51; ++i) shuttle += "-2,0,270,2,";
    for (int lap = 0; lap < 8; ++lap) {
        for (int i = 0; i < 20; ++i) shuttle += "6,0,90,2,";
        for (int i = 0; i < 20; ++i) shuttle += "-6,0,270,2,";
    }
    shuttle += tail;

    struct Case {
        const char* what;
        std::string file;
        int laps, side;
        std::int64_t tenths;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"a time of 0.1 s", real, 5, 1, 1, "timer does not match the race file"},
        {"two samples", "-0.2,0,270,0,-0.41,0,270,0,/", 3, 1, 1,
         "race file does not finish its laps"},
        {"seven laps sent as three, with the time of three", seven.file, 3, 2, seven.threeLapTenths,
         "race file goes on long after its finish"},
        {"a jump", teleport, 5, 1, tenths, "race file moves faster than a kart can"},
        {"no standing start", flying, 5, 1, tenths, "race file moves faster than a kart can"},
        {"ended halfway", halfway, 5, 1, tenths, "race file does not finish its laps"},
        {"long after the finish", lingering, 5, 1, tenths,
         "race file goes on long after its finish"},
        {"through a wall", wall, 3, 1, 300, "race file drives through a wall"},
        {"the line without the gates", shuttle, 3, 1, 300, "race file does not finish its laps"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(problem(c.file, 1, c.laps, c.side, c.tenths), c.reason) << c.what;
    }
}

TEST_F(RaceCheckTest, TracksThatCannotBeRacedAreNotLoaded) {
    const fs::path folder =
        fs::temp_directory_path() / ("brimble-tracks-" + std::to_string(getpid()));
    fs::create_directories(folder);
    for (int t = 1; t <= 8; ++t) {
        fs::copy_file(fs::path(kTracks) / ("track" + std::to_string(t) + ".json"),
                      folder / ("track" + std::to_string(t) + ".json"),
                      fs::copy_options::overwrite_existing);
    }
    std::string why;
    EXPECT_TRUE(RaceCheck::load(folder.string(), why)) << why;
    // A wall the race's physics would refuse (not convex), then a missing track.
    std::string text = readFile(folder / "track3.json");
    const std::size_t walls = text.find("\"walls\"");
    ASSERT_NE(walls, std::string::npos);
    text.insert(text.find('[', text.find('[', walls) + 1), "[0, 0, 10, 0, 5, 1, 10, 10, 0, 10], ");
    std::ofstream(folder / "track3.json") << text;
    EXPECT_FALSE(RaceCheck::load(folder.string(), why));
    EXPECT_THAT(why, HasSubstr("track3.json"));
    EXPECT_THAT(why, HasSubstr("not convex"));
    fs::remove(folder / "track3.json");
    EXPECT_FALSE(RaceCheck::load(folder.string(), why));
    EXPECT_THAT(why, HasSubstr("track3.json"));
    fs::remove_all(folder);
}

// Through the real server: real races are stored, impossible ones refused and nothing stored.
class RaceUploads : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        db_ = ScratchDatabase::make(Backend::sqlite, why);
        ASSERT_TRUE(db_) << why;
        ServerConfig config{.port = 0, .database = db_->address(), .workers = kTestWorkers};
        config.rates.enabled = false;
        server_ = RunningServer::start(config, log_, why);
        ASSERT_TRUE(server_) << why;
        const std::string reply = server_->post("/trivane/signup.php", signUpBody()).body;
        account_ = reply.substr(0, reply.find(','));
        name_ = reply.substr(reply.find(',') + 1);
    }

    HttpReply upload(const std::string& file, int track, int laps, int side,
                     const std::string& timer) const {
        return server_->post("/trivane/create.php", uploadBody({.account = account_,
                                                                .track = track,
                                                                .laps = laps,
                                                                .timer = timer,
                                                                .startSide = side,
                                                                .raceFile = file}));
    }

    Logger log_{LogLevel::error};
    std::unique_ptr<ScratchDatabase> db_;
    std::unique_ptr<RunningServer> server_;
    std::string account_, name_;
};

TEST_F(RaceUploads, RealRacesAreStoredAsSent) {
    const CommittedDrive drive = committedDrive(8, 2, 5);
    const struct {
        std::string file;
        int track, laps, side;
        std::int64_t tenths;
    } races[] = {
        {gameRace(kGameRaces[0]), 1, 5, 1, kGameRaces[0].tenths},
        // Faster on the same track and lap count: it replaces the first.
        {gameRace(kGameRaces[1]), 1, 5, 2, kGameRaces[1].tenths},
        {drive.file, 8, 7, 2, drive.tenths},
    };
    for (const auto& race : races) {
        const HttpReply reply =
            upload(race.file, race.track, race.laps, race.side, timerText(race.tenths));
        ASSERT_EQ(reply.status, 200) << reply.body;
        ASSERT_THAT(reply.body, HasSubstr("stored,"));
        const HttpReply download =
            server_->get("/trivane/download.php?RaceID=" + reply.body.substr(7));
        EXPECT_TRUE(download.body == race.file);
    }
}

TEST_F(RaceUploads, ImpossibleRacesAreRefusedAndStoreNothing) {
    const RealRace three = realRace(1, 3);
    const CommittedDrive seven = committedDrive(1, 2, 1);
    const struct {
        const char* what;
        std::string file;
        std::string timer;
    } cases[] = {
        {"0.1 s for three laps", three.file, "0.1"},
        {"two samples", "-0.2,0,270,0,-0.41,0,270,0,/", timerText(three.tenths)},
        {"seven laps as three", seven.file, timerText(seven.tenths)},
        {"seven laps as three, timed at the third", seven.file, timerText(seven.threeLapTenths)},
    };
    for (const auto& c : cases) {
        const HttpReply reply = upload(c.file, 1, 3, 2, c.timer);
        EXPECT_EQ(reply.status, 400) << c.what;
        EXPECT_THAT(reply.body, HasSubstr("race file")) << c.what;
    }
    EXPECT_EQ(server_->post("/trivane/getraces.php", trackListBody(1, 3, 1)).body, "NAN");
    EXPECT_EQ(server_->post("/trivane/searchraces.php", searchBody(name_, 1)).body, "NAN");
    // The same account's real race of three laps is then stored.
    EXPECT_EQ(upload(three.file, 1, 3, 2, timerText(three.tenths)).status, 200);
}

}  // namespace
}  // namespace brimble::server::test
