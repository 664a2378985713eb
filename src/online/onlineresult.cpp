#include "online/onlineresult.h"

#include "frontend/pending.h"
#include "shell/scenenames.h"

namespace brimble::online {

void registerOnlineResultScenes(shell::Game& game) {
    game.pf.scenes.add(scene::raceover2, [&game] {
        return std::make_unique<frontend::PendingScene>(
            game, frontend::PendingDef{"Online play", scene::menu});
    });
}

}  // namespace brimble::online
