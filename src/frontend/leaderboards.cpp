/*
 * Drives the game service through a chain of callbacks. The timer starts runChain(); until the
 * initialisation has been answered a run begins there and goes on to the sign-in, and later runs
 * go straight to loading the player, whose arrival submits the scores. GoogleInit and EventLog
 * carry the progress from one run to the next, and loginRequired() reads both. The callbacks hold
 * the game by reference, so it must outlive every pending answer.
 */
#include "frontend/leaderboards.h"

#include <cmath>
#include <functional>
#include <string>

#include "frontend/records.h"

namespace brimble::frontend::leaderboards {

namespace {
constexpr double kChainDelayMs = 500;
constexpr int kTracks = 8;
constexpr long long kNoLapScore = 100001;
constexpr const char* kSignedIn = "loadLocalPlayer";
constexpr const char* kSignInAnswered = "login";

// Submits the eight scores in track order without waiting; `answered` hears each answer.
void submitAllScores(shell::Game& game, std::function<void(int track)> answered) {
    for (int track = 1; track <= kTracks; ++track) {
        double stored = game.profileNumber("FastestLap" + std::to_string(track), NoLapTime);
        game.pf.gameService->submitScore(game.settings.LeaderboardIds[track - 1], lapScore(stored),
                                         [answered, track] { answered(track); });
    }
}

void localPlayerAnswered(shell::Game& game, const std::optional<platform::GamePlayer>& player) {
    // Without a player EventLog keeps its value, so no score is sent and the sign-in state that
    // loginRequired() reads is unchanged.
    if (!player) return;
    game.g.EventLog = kSignedIn;
    submitAllScores(game, [](int) {});
}

void loadLocalPlayer(shell::Game& game) {
    game.pf.gameService->loadLocalPlayer(
        [&game](std::optional<platform::GamePlayer> player) { localPlayerAnswered(game, player); });
}

void signInAnswered(shell::Game& game) {
    loadLocalPlayer(game);
    game.g.EventLog = kSignInAnswered;
}

void initAnswered(shell::Game& game, bool isError) {
    // Set on an error too, so the next run skips init and login and only loads the player.
    game.g.GoogleInit = true;
    if (isError) return;
    game.pf.gameService->login([&game] { signInAnswered(game); });
}

void runChain(shell::Game& game) {
    if (!game.pf.gameService) return;
    if (!game.g.GoogleInit)
        game.pf.gameService->init([&game](bool isError) { initAnswered(game, isError); });
    else
        loadLocalPlayer(game);
}
}  // namespace

long long lapScore(double stored) {
    // A damaged profile value must not make the conversion overflow.
    if (stored == NoLapTime || !std::isfinite(stored) || std::fabs(stored) > 1e12)
        return kNoLapScore;
    // Rounded to the nearest millisecond: 23.4567 gives 23457. With the bound above, the product
    // is at most 1e15 in size, which a long long holds.
    return std::llround(stored * 1000);
}

void startChainTimer(shell::Game& game) {
    // The process's timer: it fires also when the menu has been left within 500 ms.
    game.pf.timeline.after(kChainDelayMs, [&game] { runChain(game); });
}

bool loginRequired(const shell::Game& game) {
    return !game.g.GoogleInit || game.g.EventLog == kSignInAnswered;
}

void submitAndShow(shell::Game& game) {
    if (!game.pf.gameService) return;
    game.pf.device.setActivityIndicator(true);
    submitAllScores(game, [&game](int track) {
        // Track 8 is submitted last, and only its answer opens the boards; the other answers are
        // ignored.
        if (track != kTracks) return;
        game.pf.device.setActivityIndicator(false);
        game.pf.gameService->showLeaderboards();
    });
}

}  // namespace brimble::frontend::leaderboards
