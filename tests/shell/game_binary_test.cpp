// The game binary itself, headless, as a player's machine or a script meets it: killed while it
// saves the profile or records a race, handed endless waits, huge script lines and a screenshot
// that cannot be written. Every run is bounded: a run that outlives its time is killed and the
// test fails.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <thread>

#include "support/testgame.h"

namespace brimble::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

#ifdef BRIMBLE_GAME_BINARY
constexpr const char* kGame = BRIMBLE_GAME_BINARY;
#else
constexpr const char* kGame = nullptr;
#endif

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

struct Outcome {
    int exitCode = -1;      // -1 when it did not exit by itself
    bool timedOut = false;  // killed because it outlived its time
    std::string err;
};

struct RunOptions {
    std::chrono::milliseconds timeout = 60s;
    std::chrono::milliseconds killAfter{0};  // 0: let it run; else SIGKILL it then
    fs::path killOnceExists;                 // empty: none; else SIGKILL it once this exists
    rlim_t fileSizeLimit = 0;                // 0: none; else writes past it fail
};

// Runs the game with the arguments, stderr kept in a file (it may be large when it is wrong).
Outcome runGame(const std::vector<std::string>& args, const fs::path& errFile,
                RunOptions options = {}) {
    std::vector<std::string> argv = {kGame};
    argv.insert(argv.end(), args.begin(), args.end());
    // The child would flush what this process still holds for stdout.
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = ::fork();
    if (pid == 0) {
        std::FILE* err = std::freopen(errFile.c_str(), "wb", stderr);
        if (!err) ::_exit(126);
        std::freopen("/dev/null", "wb", stdout);
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("ALSOFT_DRIVERS", "null", 1);
        if (options.fileSizeLimit) {
            // A write past the limit then fails with EFBIG, as a full disk fails it.
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::vector<char*> cargv;
        for (auto& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        ::execv(kGame, cargv.data());
        ::_exit(127);
    }
    Outcome run;
    auto start = std::chrono::steady_clock::now();
    bool killed = false;
    int status = 0;
    for (;;) {
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        auto elapsed = std::chrono::steady_clock::now() - start;
        const bool seen = !options.killOnceExists.empty() && fs::exists(options.killOnceExists);
        if (!killed && (seen || (options.killAfter.count() > 0 && elapsed >= options.killAfter))) {
            ::kill(pid, SIGKILL);
            killed = true;
        } else if (!killed && elapsed >= options.timeout) {
            ::kill(pid, SIGKILL);
            killed = true;
            run.timedOut = true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.err = readFile(errFile);
    return run;
}

class GameBinary : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!kGame) GTEST_SKIP() << "built without the game binary's path";
    }
    fs::path at(const std::string& name) const { return dir.path() / name; }
    Outcome game(const std::vector<std::string>& args, RunOptions options = {}) {
        return runGame(args, at("stderr.txt"), options);
    }
    // A script in the folder, run on the folder's own profile.
    Outcome script(const std::string& text, std::vector<std::string> more = {}) {
        writeFile(at("script.txt"), text);
        std::vector<std::string> args = {"--headless", "--data-dir", at("data").string(),
                                         "--script", at("script.txt").string()};
        args.insert(args.end(), more.begin(), more.end());
        return game(args);
    }
    TempDir dir;
};

TEST_F(GameBinary, EndlessWaitsAreRefusedWithAShortMessage) {
    struct Case {
        const char* script;  // empty: the command line alone
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {"wait 1e308\n", {}, "wait is at most"},
        {"drive 1e308\n", {}, "drive [SECONDS], more than 0 and at most 3600"},
        {"drive 3601\n", {}, "at most 3600"},
        {"", {"--seconds", "1e9"}, "from 0 to 3600"},
        {"", {"--seconds", "1e308"}, "from 0 to 3600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + (c.args.empty() ? "" : c.args[1]));
        Outcome r;
        if (*c.script) {
            r = script(c.script, c.args);
        } else {
            std::vector<std::string> args = {"--headless", "--data-dir", at("data").string()};
            args.insert(args.end(), c.args.begin(), c.args.end());
            r = game(args, {.timeout = 20s});
        }
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_LT(r.err.size(), 300u) << r.err;
    }
}

TEST_F(GameBinary, AScriptErrorShowsOnlyTheStartOfAHugeLine) {
    const std::string huge(5 << 20, 'x');
    for (const std::string& line :
         {"tap " + huge, "key " + huge + " down", "fly " + huge, "wait 10 " + huge}) {
        SCOPED_TRACE(line.substr(0, 8));
        Outcome r = script("wait 10\n" + line + "\n");
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("script line 2"), std::string::npos) << r.err.substr(0, 300);
        EXPECT_NE(r.err.find("..."), std::string::npos) << r.err.substr(0, 300);
        EXPECT_LT(r.err.size(), 400u);
    }
}

TEST_F(GameBinary, AScreenshotThatCannotBeWrittenFails) {
    const std::string data = at("data").string();
    Outcome full =
        game({"--headless", "--data-dir", data, "--seconds", "1", "--screenshot", "/dev/full"});
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_NE(full.err.find("could not write /dev/full"), std::string::npos) << full.err;

    Outcome inScript = script("wait 100\nscreenshot /dev/full\n");
    EXPECT_EQ(inScript.exitCode, 2);
    EXPECT_NE(inScript.err.find("could not write the screenshot"), std::string::npos)
        << inScript.err;

    // A disk that fills up midway: the writes past the size limit fail, and what was
    // written is no picture.
    const fs::path shot = at("short.png");
    Outcome cut =
        game({"--headless", "--data-dir", data, "--seconds", "1", "--screenshot", shot.string()},
             {.fileSizeLimit = 16384});
    EXPECT_EQ(cut.exitCode, 1) << cut.err;
    EXPECT_FALSE(fs::exists(shot)) << "a torn picture is not left as if it were one";

    Outcome whole =
        game({"--headless", "--data-dir", data, "--seconds", "1", "--screenshot", shot.string()});
    EXPECT_EQ(whole.exitCode, 0) << whole.err;
    EXPECT_GT(fs::file_size(shot), 16384u) << "the picture is larger than the limit above";
}

// "data.txt" always holds the last complete race: a recorded race killed or left before its
// end leaves the one before it, and no temp file stays after the next start.
TEST_F(GameBinary, ARaceKilledMidRaceLeavesTheLastWholeRace) {
    const std::string data = at("data").string();
    const fs::path raceFile = at("data") / "data.txt";
    Outcome first = script("drive\nwait 1000\n", {"--race", "1,3,practice", "--seed", "7"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::string whole = readFile(raceFile);
    ASSERT_FALSE(whole.empty());
    ASSERT_EQ(whole.back(), '/');

    // Killed while the next practice race records: without a driver it never ends, and ten
    // hours of it outlast the kill however fast the machine.
    std::string hours;
    for (int i = 0; i < 10; ++i) hours += "wait 3600000\n";
    writeFile(at("hours.txt"), hours);
    const std::vector<std::string> longRace = {"--headless",
                                               "--data-dir",
                                               data,
                                               "--race",
                                               "1,3,practice",
                                               "--script",
                                               at("hours.txt").string()};
    // However slow the build, the kill comes once the race records.
    const RunOptions whileRecording{.killOnceExists = at("data") / "data.txt.tmp"};
    Outcome killed = game(longRace, whileRecording);
    EXPECT_EQ(killed.exitCode, -1) << "still racing when killed";
    EXPECT_EQ(readFile(raceFile), whole);
    EXPECT_TRUE(fs::exists(at("data") / "data.txt.tmp")) << "the killed race was recording";

    // Left mid-race by a normal exit: the unfinished recording goes with the race.
    Outcome left =
        game({"--headless", "--data-dir", data, "--race", "1,3,practice", "--seconds", "30"});
    EXPECT_EQ(left.exitCode, 0) << left.err;
    EXPECT_EQ(readFile(raceFile), whole);
    EXPECT_FALSE(fs::exists(at("data") / "data.txt.tmp"));

    // The next start clears what a kill leaves.
    game(longRace, whileRecording);
    Outcome next = game({"--headless", "--data-dir", data, "--seconds", "0"});
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_FALSE(fs::exists(at("data") / "data.txt.tmp"));
    EXPECT_EQ(readFile(raceFile), whole);
}

// The menu's sound switch stores and saves the profile at every tap: a script of taps is a run
// that saves for as long as it lives.
std::string togglingScript(int taps) {
    std::string s = "wait 1500\ntap 260 278\nwait 1000\n";  // the settings panel opens
    for (int i = 0; i < taps; ++i) s += "tap 120 175\n";    // Sound: On / Off
    return s;
}

std::optional<nlohmann::json> parsedProfile(const fs::path& file) {
    auto doc = nlohmann::json::parse(readFile(file), nullptr, /*allow_exceptions=*/false);
    if (!doc.is_object()) return std::nullopt;
    return doc;
}

TEST_F(GameBinary, AProfileKilledMidSaveIsAlwaysTheOldOrTheNewOne) {
    const std::string data = at("data").string();
    const fs::path profile = at("data") / "scores.json";
    writeFile(at("toggles.txt"), togglingScript(3));
    ASSERT_EQ(
        game({"--headless", "--data-dir", data, "--script", at("toggles.txt").string()}).exitCode,
        0);
    auto first = parsedProfile(profile);
    ASSERT_TRUE(first);
    ASSERT_EQ((*first)["SoundOn"], false) << "three taps on the sound switch turn it off";

    // Kills fall from the start of a run to a little past its first tap's save: 5 to 100 ms
    // on a plain build, longer on one that runs slower (the sanitizers).
    writeFile(at("toggles.txt"), togglingScript(1));
    auto toFirstSave = std::chrono::milliseconds(0);
    for (int i = 0; i < 3; ++i) {
        auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(game({"--headless", "--data-dir", data, "--script", at("toggles.txt").string()})
                      .exitCode,
                  0);
        toFirstSave = std::max(toFirstSave, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::steady_clock::now() - start));
    }
    writeFile(at("toggles.txt"), togglingScript(20000));
    std::mt19937 random(15);
    std::uniform_int_distribution<int> killAfterMs(
        5, std::max(100, static_cast<int>(toFirstSave.count()) + 60));
    int kills = 0, old = 0, changed = 0, torn = 0, tempLeft = 0;
    for (int i = 0; i < 220; ++i) {
        auto before = parsedProfile(profile);
        ASSERT_TRUE(before);
        nlohmann::json flipped = *before;
        flipped["SoundOn"] = !(*before)["SoundOn"].get<bool>();
        Outcome r = game({"--headless", "--data-dir", data, "--script", at("toggles.txt").string()},
                         {.killAfter = std::chrono::milliseconds(killAfterMs(random))});
        ASSERT_EQ(r.exitCode, -1) << "the run ended before it was killed: " << r.err;
        ++kills;
        auto after = parsedProfile(profile);
        if (after && *after == *before) {
            ++old;
        } else if (after && *after == flipped) {
            ++changed;
        } else {
            ++torn;
            writeFile(profile, before->dump());  // the next run starts from a whole profile
        }
        if (fs::exists(at("data") / "scores.json.tmp")) ++tempLeft;
    }
    std::printf("kills %d after 5 to %d ms: old %d, new %d, torn %d; a temp file left by %d\n",
                kills, killAfterMs.b(), old, changed, torn, tempLeft);
    EXPECT_EQ(torn, 0);
    EXPECT_GT(changed, 0) << "some kills must come after a save of this run";

    // The next start removes the temp file a kill left, and nothing was ever kept aside.
    ASSERT_EQ(game({"--headless", "--data-dir", data, "--seconds", "0"}).exitCode, 0);
    for (const auto& entry : fs::directory_iterator(at("data"))) {
        std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
        EXPECT_EQ(name.find(".corrupt-"), std::string::npos) << name;
    }
}

}  // namespace
}  // namespace brimble::test
