#include "online/download.h"

#include <optional>
#include <string>
#include <utility>

#include "online/protocol.h"
#include "shell/helpers.h"

namespace brimble::online {

namespace {
constexpr double kVeil = 0.5;
constexpr frontend::kit::Pic kDownloading{"images/downloading.png", 200, 60, 240, 260};
constexpr double kWaitMs = 1000;
constexpr const char* kFailed =
    "Error trying to download the race. Ensure you have a active data connection and try "
    "again.";

// The id goes back exactly as the list gave it (a text); a number only if someone set one.
std::string raceId(const std::optional<platform::Value>& id) {
    if (!id) return {};
    return id->isText() ? id->text() : shell::numText(id->numberOr(0));
}
}  // namespace

// The device must not dim or lock while the race comes: the idle timer is off until the race
// scene or a failure switches it on again.
void DownloadScene::create() {
    auto& device = game.pf.device;
    device.setIdleTimer(false);
    game.pf.audio->stop(0);
    backdrop(kVeil);
    picture(kDownloading);
    device.setActivityIndicator(true);
    setBack([] {});
    after(kWaitMs, [this] { fetch(); });
}

void DownloadScene::fetch() {
    request({.method = "GET", .url = downloadUrl(game.settings, raceId(game.g.DownloadRace))},
            [this](const platform::HttpResponse& reply) { onRace(reply); });
}

// The race never starts on what is not a race file.
void DownloadScene::onRace(const platform::HttpResponse& reply) {
    auto race = answered(reply) ? readRaceFile(reply.body) : std::nullopt;
    if (!race) {
        game.pf.device.setIdleTimer(true);
        alert(networkError(kFailed));
        return go(scene::multi);
    }
    game.g.OpGame = std::move(*race);
    go(scene::game2);
}

}  // namespace brimble::online
