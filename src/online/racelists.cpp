#include "online/racelists.h"

#include "frontend/pending.h"
#include "shell/scenenames.h"

namespace brimble::online {

void registerRaceListScenes(shell::Game& game) {
    game.pf.scenes.add(scene::downloadrace, [&game] {
        return std::make_unique<frontend::PendingScene>(
            game, frontend::PendingDef{"Online play", scene::menu});
    });
    game.pf.scenes.add(scene::searchrace, [&game] {
        return std::make_unique<frontend::PendingScene>(
            game, frontend::PendingDef{"Online play", scene::menu});
    });
    game.pf.scenes.add(scene::download, [&game] {
        return std::make_unique<frontend::PendingScene>(
            game, frontend::PendingDef{"Online play", scene::menu});
    });
    game.pf.scenes.add(scene::selecttrack2, [&game] {
        return std::make_unique<frontend::PendingScene>(
            game, frontend::PendingDef{"Online play", scene::menu});
    });
}

}  // namespace brimble::online
