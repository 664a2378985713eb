/*
 * Builds a headless platform, then the game and the frame driver that both refer to it. The
 * folders are settled first because the platform's config names them. They are also declared first
 * among the members, so the temporary ones are removed only after the platform is destroyed.
 */
#include "support/testgame.h"

#include <unistd.h>

#include <atomic>

#include "registry.h"
#include "shell/startup.h"

namespace brimble::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    // The process id keeps test programs running side by side apart, the counter the folders
    // within one. remove_all clears what an earlier process with the same id left.
    static std::atomic<int> counter{0};
    path_ = fs::temp_directory_path() /
            ("brimble-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(path_);
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The ec overload reports a failed removal instead of throwing out of the destructor.
    fs::remove_all(path_, ec);
}

TestGame::TestGame(TestGameOptions options) {
    // A given assetDir wins over testSounds.
    if (options.testSounds && options.assetDir.empty()) {
        assets_ = std::make_unique<TempDir>();
        writeTestSounds(assets_->path());
        options.assetDir = assets_->path();
    }
    if (options.dataDir.empty()) {
        temp_ = std::make_unique<TempDir>();
        dataDir_ = temp_->path();
    } else {
        dataDir_ = options.dataDir;
    }
    platform::PlatformConfig config{
        .headless = true,
        .dataDir = dataDir_,
        .assetDir = options.assetDir.empty() ? platform::defaultAssetDir() : options.assetDir,
        .seed = options.seed,
    };
    platform_ = std::make_unique<platform::Platform>(config);
    game_ = std::make_unique<shell::Game>(*platform_, shell::Settings{});
    registerScenes(*game_);
    driver_ = std::make_unique<platform::Driver>(*platform_);
}

TestGame::~TestGame() {
    // Scenes hold references into the game: discard them while the game still exists.
    platform_->scenes.shutdown();
}

void TestGame::start() {
    shell::startUp(*game_);
    driver_->frames(1);
}

void TestGame::openScreen(const char* scene, const Profile& profile) {
    start();
    // Set after start-up and before the scene change, so the values are in place when the scene is
    // asked for.
    for (const auto& [key, value] : profile) game_->profile().set(key, value);
    game_->gotoScene(scene);
    driver_->waitMs(platform::kCrossFadeMs + 100);
}

std::string TestGame::alertTitle() {
    auto* a = platform_->alerts.top();
    return a ? a->title : "(no alert)";
}

std::string TestGame::alertMessage() {
    auto* a = platform_->alerts.top();
    return a ? a->message : "(no alert)";
}

platform::FieldId TestGame::field() {
    auto all = platform_->fields.all();
    return all.empty() ? 0 : all.front();
}

platform::SilentAudio& TestGame::audio() {
    // The cast is unchecked and relies on the headless config giving a SilentAudio.
    return static_cast<platform::SilentAudio&>(*platform_->audio);
}

}  // namespace brimble::test
