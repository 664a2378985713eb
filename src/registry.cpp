/*
 * Connects scene names to factories, so the scene manager can build a screen when it is asked for
 * by name. The shell, frontend and race scenes are added directly, and the online ones through
 * their own register functions.
 */
#include "registry.h"

#include "frontend/info.h"
#include "frontend/menu.h"
#include "frontend/more.h"
#include "frontend/paint.h"
#include "frontend/raceoptions.h"
#include "frontend/raceover.h"
#include "frontend/selecttrack.h"
#include "frontend/shop.h"
#include "online/account.h"
#include "online/onlineresult.h"
#include "online/racelists.h"
#include "online/uploads.h"
#include "race/game.h"
#include "race/loadrace.h"
#include "shell/ad.h"
#include "shell/scenenames.h"

namespace brimble {

namespace {
// The factory holds game by reference and the extra arguments by copy, so game must outlive the
// stored factories while the arguments may be temporaries. Each run of the factory makes a new S.
template <class S, class... Args>
void add(shell::Game& game, const char* name, Args... args) {
    game.pf.scenes.add(name, [&game, args...] { return std::make_unique<S>(game, args...); });
}
}  // namespace

void registerScenes(shell::Game& game) {
    add<shell::AdScene>(game, scene::ad);
    add<frontend::MenuScene>(game, scene::menu);
    // One class serves two names here, as RaceScene does below; the kind argument tells them
    // apart.
    add<race::LoadRaceScene>(game, scene::loadrace, race::LoaderKind::Single);
    add<race::LoadRaceScene>(game, scene::loadrace2, race::LoaderKind::Create);
    add<race::RaceScene>(game, scene::game, race::RaceKind::Single);
    add<race::RaceScene>(game, scene::game2, race::RaceKind::Online);
    add<frontend::RaceOverScene>(game, scene::raceover);
    add<frontend::SelectTrackScene>(game, scene::selecttrack);
    add<frontend::RaceOptionsScene>(game, scene::raceoptions);
    add<frontend::ShopScene>(game, scene::shop);
    add<frontend::PaintScene>(game, scene::paint);
    add<frontend::InfoScene>(game, scene::info);
    add<frontend::MoreScene>(game, scene::more);

    online::registerAccountScenes(game);
    online::registerRaceListScenes(game);
    online::registerUploadScenes(game);
    online::registerOnlineResultScenes(game);
}

}  // namespace brimble
