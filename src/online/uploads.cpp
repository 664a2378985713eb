#include "online/uploads.h"

#include "frontend/pending.h"
#include "shell/scenenames.h"

namespace brimble::online {

void registerUploadScenes(shell::Game& game) {
    game.pf.scenes.add(scene::upload, [&game] {
        return std::make_unique<frontend::PendingScene>(
            game, frontend::PendingDef{"Online play", scene::menu});
    });
    game.pf.scenes.add(scene::upload2, [&game] {
        return std::make_unique<frontend::PendingScene>(
            game, frontend::PendingDef{"Online play", scene::menu});
    });
    game.pf.scenes.add(scene::uploadcomplete, [&game] {
        return std::make_unique<frontend::PendingScene>(
            game, frontend::PendingDef{"Online play", scene::menu});
    });
    game.pf.scenes.add(scene::uploadcomplete2, [&game] {
        return std::make_unique<frontend::PendingScene>(
            game, frontend::PendingDef{"Online play", scene::menu});
    });
    game.pf.scenes.add(scene::uploaderror, [&game] {
        return std::make_unique<frontend::PendingScene>(
            game, frontend::PendingDef{"Online play", scene::menu});
    });
    game.pf.scenes.add(scene::uploaderror2, [&game] {
        return std::make_unique<frontend::PendingScene>(
            game, frontend::PendingDef{"Online play", scene::menu});
    });
    game.pf.scenes.add(scene::rule300, [&game] {
        return std::make_unique<frontend::PendingScene>(
            game, frontend::PendingDef{"Online play", scene::menu});
    });
    game.pf.scenes.add(scene::rule300_2, [&game] {
        return std::make_unique<frontend::PendingScene>(
            game, frontend::PendingDef{"Online play", scene::menu});
    });
}

}  // namespace brimble::online
