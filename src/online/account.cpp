#include "online/account.h"

#include "frontend/pending.h"
#include "shell/scenenames.h"

namespace brimble::online {

void registerAccountScenes(shell::Game& game) {
    game.pf.scenes.add(scene::multi, [&game] {
        return std::make_unique<frontend::PendingScene>(
            game, frontend::PendingDef{"Online play", scene::menu});
    });
    game.pf.scenes.add(scene::signup, [&game] {
        return std::make_unique<frontend::PendingScene>(
            game, frontend::PendingDef{"Online play", scene::menu});
    });
    game.pf.scenes.add(scene::signup2, [&game] {
        return std::make_unique<frontend::PendingScene>(
            game, frontend::PendingDef{"Online play", scene::menu});
    });
    game.pf.scenes.add(scene::update, [&game] {
        return std::make_unique<frontend::PendingScene>(
            game, frontend::PendingDef{"Online play", scene::menu});
    });
}

}  // namespace brimble::online
