#pragma once

#include "shell/game.h"

namespace brimble::online {

// Registers the scenes of this part of online play with the scene manager.
void registerAccountScenes(shell::Game& game);

}  // namespace brimble::online
