#include "registry.h"

#include "frontend/menu.h"
#include "frontend/raceover.h"
#include "race/game.h"
#include "shell/ad.h"

namespace brimble {

namespace {
template <class S>
void add(shell::Game& game, const char* name) {
    game.pf.scenes.add(name, [&game] { return std::make_unique<S>(game); });
}
}  // namespace

void registerScenes(shell::Game& game) {
    add<shell::AdScene>(game, "ad");
    add<frontend::MenuScene>(game, "menu");
    game.pf.scenes.add("game", [&game] {
        return std::make_unique<race::RaceScene>(game, race::RaceKind::Single);
    });
    add<frontend::RaceOverScene>(game, "raceover");
}

}  // namespace brimble
