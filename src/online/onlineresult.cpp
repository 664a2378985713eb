/*
 * Registers a factory for the online result scene; it holds game by reference, so game must
 * outlive it.
 */
#include "online/onlineresult.h"

#include "online/raceover2.h"
#include "shell/scenenames.h"

namespace brimble::online {

void registerOnlineResultScenes(shell::Game& game) {
    game.pf.scenes.add(scene::raceover2,
                       [&game] { return std::make_unique<RaceOver2Scene>(game); });
}

}  // namespace brimble::online
