// brimble: the game. Opens the window, or with --headless runs the same game with no window
// and no sound device (tests, benchmarks, screenshots, scripted sessions).
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "platform/desktop.h"
#include "platform/driver.h"
#include "platform/platform.h"
#include "race/computerplayer.h"
#include "registry.h"
#include "shell/assets.h"
#include "shell/helpers.h"
#include "shell/scenenames.h"
#include "shell/startup.h"

namespace {

// The developer start: TRACK[,LAPS][,MODE] with MODE practice, ghost, online or create.
struct RaceStart {
    // What a bare or shortened --race falls back on: "4" alone gives track 4 with 5 laps.
    int track = 1, laps = 5;
    std::string mode;  // empty: a single race with solid opponents
};

// An hour of game time is beyond any capture or benchmark; more is a slip that would hang.
constexpr double kMaxSeconds = 3600;

// main compares against these same words when it picks the session, so a word added here needs a
// case there, or it starts a single race.
constexpr const char* kModes[] = {"practice", "ghost", "online", "create"};

// Accepts one to three fields and returns nothing for any other text. "3,7,ghost" gives track 3, 7
// laps and ghost; "3,ghost" keeps 5 laps; "3,ghost,7" is refused because a mode must come last.
std::optional<RaceStart> parseRace(const std::string& text) {
    RaceStart r;
    auto parts = brimble::shell::splitFields(text, ',');
    if (parts.empty() || parts.size() > 3) return std::nullopt;
    auto track = brimble::platform::parseNumber(parts[0]);
    // The range is tested before the cast, and the last comparison refuses fractions such as 2.5.
    if (!track || *track < 1 || *track > 8 || *track != int(*track)) return std::nullopt;
    r.track = int(*track);
    for (size_t i = 1; i < parts.size(); ++i) {
        auto laps = brimble::platform::parseNumber(parts[i]);
        // Laps count only as the second field. A number such as 4 falls through to the mode test,
        // matches no word there and is refused.
        if (laps && (*laps == 3 || *laps == 5 || *laps == 7) && i == 1)
            r.laps = int(*laps);
        else if (i == parts.size() - 1 &&
                 std::find(std::begin(kModes), std::end(kModes), parts[i]) != std::end(kModes))
            r.mode = parts[i];
        else
            return std::nullopt;
    }
    return r;
}

}  // namespace

// Checks the whole command line before it creates the platform, so a refused one touches no
// profile. After the shared setup it runs either the desktop loop or the headless driver. Bad
// input, a failed script included, ends with status 2; a screenshot that cannot be written ends
// with 1.
int main(int argc, char** argv) {
    namespace pf = brimble::platform;
    CLI::App app{"Brimble: top-down kart racing"};
    bool headless = false, fullscreen = false, frameStats = false;
    // Negative means not given, which leaves 0 usable as a real value.
    double seconds = -1;
    std::string screenshot, script, dataDir, assetDir, server;
    uint64_t seed = 0;
    app.add_flag("--headless", headless, "Run with no window and no sound device");
    // A CLI11 validator accepts by returning an empty string; any other text becomes the error
    // message.
    app.add_option("--seconds", seconds, "Headless: run this many seconds of game time")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                auto value = brimble::platform::parseNumber(text);
                if (value && *value >= 0 && *value <= kMaxSeconds) return {};
                return "must be a number of seconds from 0 to " +
                       brimble::shell::numText(kMaxSeconds) + ", not " + text;
            },
            "0..3600"));
    app.add_option("--screenshot", screenshot, "Headless: write the last frame to this PNG");
    app.add_option("--script", script, "Headless: replay the input actions of this file")
        ->check(CLI::ExistingFile);
    app.add_option("--data-dir", dataDir,
                   "Folder of the profile and settings "
                   "(default $XDG_DATA_HOME/brimble)");
    app.add_option("--assets", assetDir, "Folder of the images and sounds")
        ->check(CLI::ExistingDirectory);
    // The option is kept because 0 is a valid seed: only the option itself can tell whether one
    // was given.
    auto* seedOpt = app.add_option("--seed", seed, "Fix the random seed (repeatable runs)");
    app.add_option("--server", server, "Game server address (overrides GameServerBase)");
    app.add_flag("--fullscreen", fullscreen, "Start in full screen (F11 toggles)");
    app.add_flag("--frame-stats", frameStats, "At exit, print frames drawn and frame times");
    bool autopilot = false;
    app.add_flag("--autopilot", autopilot,
                 "Developer: the computer driver takes the player's keys in every race");
    std::string race;
    // 0 means not given; the range check on the option lets no typed 0 through.
    int kart = 0;
    app.add_option("--race", race,
                   "Developer start: TRACK[,LAPS][,practice|ghost|online|create] stored in the "
                   "profile, then straight into the race");
    std::string opponent;
    app.add_option("--opponent", opponent, "With --race ...,online: race against this race file")
        ->check(CLI::ExistingFile);
    app.add_option("--kart", kart, "With --race: the kart to drive (1-9)")->check(CLI::Range(1, 9));
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version end well; every refused command line ends with status 2, as
        // the game's own checks below do.
        return app.exit(e) == 0 ? 0 : 2;
    }

    // These would have no effect in a window, so they are refused instead of being silently
    // ignored.
    if (!headless && (!script.empty() || !screenshot.empty() || seconds >= 0)) {
        std::fprintf(stderr, "brimble: --script, --screenshot and --seconds need --headless\n");
        return 2;
    }

    std::optional<RaceStart> raceStart;
    if (!race.empty()) {
        raceStart = parseRace(race);
        if (!raceStart) {
            std::fprintf(
                stderr,
                "brimble: --race wants TRACK[,LAPS][,practice|ghost|online|create]: track 1-8, "
                "laps 3, 5 or 7\n");
            return 2;
        }
    } else if (kart || !opponent.empty()) {
        std::fprintf(stderr, "brimble: --kart and --opponent go with --race\n");
        return 2;
    }
    // raceStart is set here: an opponent without --race has already ended the run above. The mode
    // "create" is refused as well.
    if (!opponent.empty() && raceStart->mode != "online") {
        std::fprintf(stderr,
                     "brimble: --opponent goes with an online race (--race TRACK,LAPS,online)\n");
        return 2;
    }

    pf::PlatformConfig config{
        .headless = headless,
        .dataDir = dataDir.empty() ? pf::defaultDataDir() : std::filesystem::path(dataDir),
        .assetDir = assetDir.empty() ? pf::defaultAssetDir() : std::filesystem::path(assetDir),
    };
    if (*seedOpt) config.seed = seed;

    // Declared before game and driver, so it is destroyed after both.
    pf::Platform platform(config);
    auto settings = brimble::shell::Settings::load(config.dataDir / "settings.json");
    // Replaces the loaded address before the game is built from the settings.
    if (!server.empty()) settings.GameServerBase = server;
    brimble::shell::Game game(platform, settings);
    // The scenes have to be registered before a scene change can ask for one by name.
    brimble::registerScenes(game);
    brimble::shell::startUp(game);
    // Puts the choices into the profile as the menus would leave them. They are saved, so they
    // remain there after the run; a separate --data-dir keeps them out of the player's own
    // profile.
    if (raceStart) {
        auto& profile = game.profile();
        const std::string& mode = raceStart->mode;
        bool online = mode == "online" || mode == "create";
        profile.set("CurrentTrack", raceStart->track);
        profile.set(online ? "NumLapsMulti" : "NumLaps", raceStart->laps);
        // Ghost has no session number of its own: it is a single race, 1, with GhostMode set.
        profile.set("Session", mode == "practice" ? 2
                               : mode == "online" ? 3
                               : mode == "create" ? 4
                                                  : 1);
        // Written as false too, so that a ghost race stored earlier does not carry over into a
        // plain race or practice.
        if (!online) profile.set("GhostMode", mode == "ghost");
        if (kart) profile.set("CurrentKart", kart);
        profile.save();
        if (!opponent.empty()) {
            // Read in full as raw bytes and split at the commas; this must be done before the
            // scene change below starts the race.
            std::ifstream in(opponent, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            game.g.OpGame = brimble::shell::splitFields(text.str(), ',');
        }
        // A single race or practice goes through its loader, which draws the opponents and
        // fetches their drives; an online race starts at once.
        platform.scenes.gotoScene(online ? brimble::scene::game2 : brimble::scene::loadrace);
    }

    // The window path returns from here, so everything after it runs headless only.
    if (!headless) {
        pf::DesktopOptions desktop{.fullscreen = fullscreen, .printStats = frameStats};
        if (autopilot) desktop.beforeFrame = brimble::race::autopilotStep(platform);
        // Every picture but the race's ground tiles, which only the race shows.
        for (const auto& image : brimble::shell::gameImages())
            if (image.name.find("/images/track_") == std::string::npos)
                desktop.preload.push_back(image.name);
        return pf::runDesktop(platform, desktop);
    }

    pf::Driver driver(platform);
    // "drive [SECONDS]": the computer player takes the player's keys until the race on show
    // (or the one being loaded) has ended, for at most SECONDS of game time (default 600).
    driver.addAction("drive", [&platform](const std::vector<std::string>& args, std::string& why) {
        // No argument keeps 600; one argument replaces it, and text that is not a number leaves it
        // empty for the next check to refuse.
        std::optional<double> seconds = 600;
        if (args.size() == 1) seconds = pf::parseNumber(args[0]);
        if (args.size() > 1 || !seconds || !(*seconds > 0 && *seconds <= kMaxSeconds)) {
            why = "expected: drive [SECONDS], more than 0 and at most " +
                  brimble::shell::numText(kMaxSeconds) + " seconds";
            return false;
        }
        // The limit is passed as seconds times 30 with any fraction cut off: the default 600 gives
        // 18000, and the largest, 3600, gives 108000.
        brimble::race::driveRaceToEnd(platform, static_cast<int>(*seconds * 30));
        return true;
    });
    // Runs after "drive" has been added, so that scripts can use it. A failing script ends the run
    // before any wait or screenshot.
    if (!script.empty()) {
        std::ifstream in(script);
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        if (!driver.runScript(text.str(), error)) {
            std::fprintf(stderr, "brimble: %s\n", error.c_str());
            return 2;
        }
    }
    // --seconds adds its time after the script, 2.5 giving 2500 ms. A script alone gets no extra
    // time, and with neither the game runs for one second.
    if (seconds >= 0 || script.empty()) driver.waitMs((seconds >= 0 ? seconds : 1) * 1000);
    // Taken last, so the picture shows the state after both the script and the wait.
    if (!screenshot.empty() && !driver.screenshot(screenshot)) {
        std::fprintf(stderr, "brimble: could not write %s\n", screenshot.c_str());
        return 1;
    }
    return 0;
}
