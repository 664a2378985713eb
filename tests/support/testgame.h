// A fresh headless game for a test: its own temporary data folder (removed afterwards), a
// fixed seed, every scene registered. start() runs start-up; the driver runs frames.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/driver.h"
#include "platform/platform.h"
#include "shell/game.h"
#include "support/testsounds.h"

namespace brimble::test {

// A unique empty folder under the system's temp folder, removed with the object.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

struct TestGameOptions {
    uint64_t seed = 1234;
    std::filesystem::path dataDir;   // empty: a fresh temp folder
    std::filesystem::path assetDir;  // empty: the build's assets
    // A temp asset folder holding short sounds under the game's nine sound names (and no
    // pictures), so sound tests do not depend on the generated assets.
    bool testSounds = false;
};

class TestGame {
  public:
    explicit TestGame(TestGameOptions options = {});
    ~TestGame();

    // Runs start-up and the frames that build and fade in the first screen.
    void start();
    // Runs start-up, stores the profile values given, moves to the scene and waits out its
    // cross-fade: a screen as the player would find it with that profile.
    using Profile = std::vector<std::pair<std::string, platform::Value>>;
    void openScreen(const char* scene, const Profile& profile = {});

    // The top alert's title and message, "(no alert)" when none is up.
    std::string alertTitle();
    std::string alertMessage();
    // The oldest text field on show, 0 when there is none.
    platform::FieldId field();

    platform::Platform& pf() { return *platform_; }
    shell::Game& game() { return *game_; }
    platform::Driver& driver() { return *driver_; }
    platform::SilentAudio& audio();
    const std::filesystem::path& dataDir() const { return dataDir_; }

  private:
    std::unique_ptr<TempDir> temp_, assets_;
    std::filesystem::path dataDir_;
    std::unique_ptr<platform::Platform> platform_;
    std::unique_ptr<shell::Game> game_;
    std::unique_ptr<platform::Driver> driver_;
};

}  // namespace brimble::test
