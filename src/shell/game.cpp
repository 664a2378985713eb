/*
 * Loads the settings and runs the Game context: it joins the leaderboard service and back hook to
 * the platform, reads the profile and takes things down in order.
 */
#include "shell/game.h"

#include "shell/assets.h"
#include "shell/profile.h"

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace brimble::shell {

Settings Settings::load(const std::filesystem::path& file) {
    Settings s;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return s;
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions off, broken text yields a value that is not an object, so the check below
    // catches it too.
    auto doc = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
    if (!doc.is_object()) {
        std::fprintf(stderr, "brimble: %s is not a JSON object; using default settings\n",
                     file.c_str());
        return s;
    }
    // Accepts texts only; a missing key or another type leaves the default untouched.
    auto take = [&](const char* key, auto& into) {
        if (auto it = doc.find(key); it != doc.end()) {
            if (it->is_string())
                into = it->get<std::string>();
            else
                std::fprintf(stderr, "brimble: setting %s must be a text; ignored\n", key);
        }
    };
    take("GameServerBase", s.GameServerBase);
    // Ids count from 1 in the file: LeaderboardId1 fills entry 0.
    for (size_t i = 0; i < s.LeaderboardIds.size(); ++i) {
        std::string key = "LeaderboardId" + std::to_string(i + 1);
        take(key.c_str(), s.LeaderboardIds[i]);
    }
    take("PackageId", s.PackageId);
    take("PackagePrefix", s.PackagePrefix);
    take("MoreGamesUrl", s.MoreGamesUrl);
    take("SocialUrl", s.SocialUrl);
    take("WebUrl", s.WebUrl);
    return s;
}

namespace {
// No track names are known to the shell: the boards go by their track numbers.
std::vector<platform::BoardLine> boardLines(const Settings& s) {
    std::vector<platform::BoardLine> lines;
    for (size_t i = 0; i < s.LeaderboardIds.size(); ++i)
        lines.push_back({s.LeaderboardIds[i], trackName(static_cast<int>(i) + 1)});
    return lines;
}
}  // namespace

Game::Game(platform::Platform& platform, Settings s) : pf(platform), settings(std::move(s)) {
    // Clears the back action when the scene that set it is discarded.
    pf.scenes.addOnDiscard([this](platform::Owner owner) { g.backFunc.dropOwner(owner); });
    pf.gameService = platform::makeLocalGameService(
        pf.display, pf.gameServiceLayer(),
        {.file = pf.config().dataDir / "leaderboards.json", .boards = boardLines(settings)});
}

Game::~Game() {
    // The discard hook uses g, so scenes must go while g still exists.
    pf.scenes.shutdown();
    // Its answers still waiting reach into the game.
    pf.gameService.reset();
}

platform::SaveBox& Game::profile() {
    return pf.saves.open("scores", profileLoadLimits());
}

double Game::profileNumber(const std::string& key, std::optional<double> fallback) {
    auto v = profile().get(key);
    if (const ProfileNumberRule* rule = profileNumberRule(key)) {
        // Works on a copy, so the caller's fallback replaces the default for this call only; the
        // range check still applies.
        ProfileNumberRule asked = *rule;
        if (fallback) asked.fallback = *fallback;
        return readProfileNumber(v, asked);
    }
    return v ? v->numberOr(fallback.value_or(0)) : fallback.value_or(0);
}

bool Game::profileBool(const std::string& key, bool fallback) {
    auto v = profile().get(key);
    // A stored value that is not a bool, such as the number 1, counts as missing.
    return (v && v->isBool()) ? v->boolean() : fallback;
}

}  // namespace brimble::shell
