#include "registry.h"

#include "frontend/menu.h"
#include "frontend/raceover.h"
#include "race/game.h"
#include "race/loadrace.h"
#include "shell/ad.h"

namespace brimble {

namespace {
template <class S, class... Args>
void add(shell::Game& game, const char* name, Args... args) {
    game.pf.scenes.add(name, [&game, args...] { return std::make_unique<S>(game, args...); });
}
}  // namespace

void registerScenes(shell::Game& game) {
    add<shell::AdScene>(game, "ad");
    add<frontend::MenuScene>(game, "menu");
    add<race::LoadRaceScene>(game, "loadrace", race::LoaderKind::Single);
    add<race::LoadRaceScene>(game, "loadrace2", race::LoaderKind::Create);
    add<race::RaceScene>(game, "game", race::RaceKind::Single);
    add<race::RaceScene>(game, "game2", race::RaceKind::Online);
    add<frontend::RaceOverScene>(game, "raceover");
    // Until the online screens exist, an online race ends on the same plain result screen.
    add<frontend::RaceOverScene>(game, "raceover2");
    add<frontend::RaceOverScene>(game, "upload");
}

}  // namespace brimble
