#include "headless.h"

#include <sndfile.h>

#include <cmath>
#include <vector>

#include "registry.h"
#include "shell/startup.h"

namespace brimble::fuzz {

namespace fs = std::filesystem;

const fs::path& soundFolder() {
    static const fs::path folder = [] {
        fs::path dir = freshFolder("sounds");
        constexpr int kRate = 22050;
        for (const char* name :
             {"engine.wav", "enginestart.mp3", "music.wav", "skid.mp3", "crash.mp3", "highbeep.mp3",
              "lowbeep.mp3", "beep.mp3", "caching.mp3"}) {
            // WAV content whatever the name: the decoder goes by the content.
            SF_INFO info{.frames = 0,
                         .samplerate = kRate,
                         .channels = 1,
                         .format = SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                         .sections = 0,
                         .seekable = 0};
            SNDFILE* f = sf_open((dir / name).c_str(), SFM_WRITE, &info);
            check(f != nullptr);
            std::vector<short> tone(kRate / 4);
            for (size_t i = 0; i < tone.size(); ++i)
                tone[i] = static_cast<short>(8000 * std::sin(static_cast<double>(i) * 0.05));
            sf_write_short(f, tone.data(), static_cast<sf_count_t>(tone.size()));
            sf_close(f);
        }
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
