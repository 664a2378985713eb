// Every scene of the game by its name, registered with the scene manager.
#pragma once

#include "shell/game.h"

namespace brimble {

void registerScenes(shell::Game& game);

}  // namespace brimble
