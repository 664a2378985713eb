#include "headless.h"

#include "registry.h"
#include "shell/startup.h"
#include "support/testsounds.h"

namespace brimble::fuzz {

namespace fs = std::filesystem;

const fs::path& soundFolder() {
    static const fs::path folder = [] {
        fs::path dir = freshFolder("sounds");
        test::writeTestSounds(dir);
        return dir;
    }();
    return folder;
}

std::string closedServer() {
    // Port 1 has no listener on a desktop or a CI machine: every request is refused at once.
    return "http://127.0.0.1:1";
}

shell::Settings offlineSettings() {
    shell::Settings s;
    s.GameServerBase = closedServer();
    s.SocialUrl = s.WebUrl = closedServer();
    s.MoreGamesUrl = closedServer();
    return s;
}

HeadlessGame::HeadlessGame(const fs::path& dataDir, shell::Settings settings, std::uint64_t seed)
    : pf({.headless = true, .dataDir = dataDir, .assetDir = soundFolder(), .seed = seed}),
      game(pf, std::move(settings)),
      driver(pf) {
    registerScenes(game);
}

HeadlessGame::~HeadlessGame() {
    // Scenes hold references into the game: discard them while the game still exists.
    pf.scenes.shutdown();
}

void HeadlessGame::start() {
    shell::startUp(game);
    driver.frames(1);
}

void HeadlessGame::open(const char* scene) {
    game.gotoScene(scene);
    driver.waitMs(platform::kCrossFadeMs + 40);
}

void HeadlessGame::forgetAudio() {
    if (auto* silent = dynamic_cast<platform::SilentAudio*>(pf.audio.get())) silent->clearLog();
}

}  // namespace brimble::fuzz
