// A whole headless game for the harnesses whose input reaches the scenes: the platform, the
// game and every scene as the command line makes them, with the nine sounds as short tones and
// no server that could answer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/driver.h"
#include "platform/platform.h"
#include "shell/game.h"
#include "support.h"

namespace brimble::fuzz {

// An asset folder holding the nine sounds the game loads, and no pictures: headless runs draw
// nothing unless asked for a screenshot.
const std::filesystem::path& soundFolder();

// Settings whose server refuses at once: nothing a harness does may reach a real server.
shell::Settings offlineSettings();
// The loopback address of a closed port.
std::string closedServer();

// A headless game as the command line makes it: platform, game, every scene, the driver.
class HeadlessGame {
  public:
    HeadlessGame(const std::filesystem::path& dataDir, shell::Settings settings,
                 std::uint64_t seed = 1234);
    ~HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    platform::Platform pf;
    shell::Game game;
    platform::Driver driver;

    // Start-up and its first frame, as the game runs them on every launch.
    void start();
    // Moves to a scene and waits out its cross-fade.
    void open(const char* scene);
    // The silent backend's call log, cleared so that a long run keeps its memory flat.
    void forgetAudio();
};

}  // namespace brimble::fuzz
