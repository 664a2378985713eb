// brimble: the game. Opens the window, or with --headless runs the same game with no window
// and no sound device (tests, benchmarks, screenshots, scripted sessions).
#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/desktop.h"
#include "platform/driver.h"
#include "platform/platform.h"
#include "registry.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
    namespace pf = brimble::platform;
    CLI::App app{"Brimble: top-down kart racing"};
    bool headless = false, fullscreen = false, frameStats = false;
    double seconds = -1;
    std::string screenshot, script, dataDir, assetDir, server;
    uint64_t seed = 0;
    app.add_flag("--headless", headless, "Run with no window and no sound device");
    app.add_option("--seconds", seconds, "Headless: run this many seconds of game time")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--screenshot", screenshot, "Headless: write the last frame to this PNG");
    app.add_option("--script", script, "Headless: replay the input actions of this file")
        ->check(CLI::ExistingFile);
    app.add_option("--data-dir", dataDir,
                   "Folder of the profile and settings "
                   "(default $XDG_DATA_HOME/brimble)");
    app.add_option("--assets", assetDir, "Folder of the images and sounds")
        ->check(CLI::ExistingDirectory);
    auto* seedOpt = app.add_option("--seed", seed, "Fix the random seed (repeatable runs)");
    app.add_option("--server", server, "Game server address (overrides GameServerBase)");
    app.add_flag("--fullscreen", fullscreen, "Start in full screen (F11 toggles)");
    app.add_flag("--frame-stats", frameStats, "At exit, print frames drawn and frame times");
    CLI11_PARSE(app, argc, argv);

    if (!headless && (!script.empty() || !screenshot.empty() || seconds >= 0)) {
        std::fprintf(stderr, "brimble: --script, --screenshot and --seconds need --headless\n");
        return 2;
    }

    pf::PlatformConfig config{
        .headless = headless,
        .dataDir = dataDir.empty() ? pf::defaultDataDir() : std::filesystem::path(dataDir),
        .assetDir = assetDir.empty() ? pf::defaultAssetDir() : std::filesystem::path(assetDir),
    };
    if (*seedOpt) config.seed = seed;

    pf::Platform platform(config);
    auto settings = brimble::shell::Settings::load(config.dataDir / "settings.json");
    if (!server.empty()) settings.GameServerBase = server;
    brimble::shell::Game game(platform, settings);
    brimble::registerScenes(game);
    brimble::shell::startUp(game);

    if (!headless) {
        return pf::runDesktop(platform, {.fullscreen = fullscreen, .printStats = frameStats});
    }

    pf::Driver driver(platform);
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
    if (seconds >= 0 || script.empty()) driver.waitMs((seconds >= 0 ? seconds : 1) * 1000);
    if (!screenshot.empty() && !driver.screenshot(screenshot)) {
        std::fprintf(stderr, "brimble: could not write %s\n", screenshot.c_str());
        return 1;
    }
    return 0;
}
