// The game-service leaderboards of the menu: the best lap of every track posted to the track's
// board 500 ms after each build of the menu, and the leaderboards icon, which posts them again
// and opens the service's screen once signed in.
//
// The chain belongs to no screen: its answers may come after the menu has gone, so they touch
// only the game's GoogleInit and EventLog and the service.
#pragma once

#include "shell/game.h"

namespace brimble::frontend::leaderboards {

// The board score of a stored best lap: the lap in whole milliseconds; 100001 for no lap.
long long lapScore(double stored);

// Starts the chain's timer; a build of the menu calls it once.
void startChainTimer(shell::Game& game);

// The icon asks for a sign-in until the service has answered the initialisation, and after a
// sign-in whose player could not be loaded.
bool loginRequired(const shell::Game& game);
// The icon, signed in: the activity indicator while the eight scores go, then the boards.
void submitAndShow(shell::Game& game);

}  // namespace brimble::frontend::leaderboards
