#include "online/racelists.h"

#include <memory>

#include "online/download.h"
#include "online/downloadrace.h"
#include "online/selecttrack2.h"
#include "shell/scenenames.h"

namespace brimble::online {

namespace {
// Where the two lists part: the first box of a row (the place in the leaderboard, or the
// track of a user's race) and the name box beside it.
constexpr RaceListDef kTrackList{
    .kind = RaceListKind::Track, .firstWidth = 50, .firstSize = 12, .nameWidth = 177};
constexpr RaceListDef kSearchList{
    .kind = RaceListKind::Search, .firstWidth = 70, .firstSize = 10, .nameWidth = 167};
}  // namespace

void registerRaceListScenes(shell::Game& game) {
    auto& scenes = game.pf.scenes;
    for (auto [name, def] :
         {std::pair{scene::downloadrace, kTrackList}, std::pair{scene::searchrace, kSearchList}})
        scenes.add(name, [&game, def] { return std::make_unique<RaceListScene>(game, def); });
    scenes.add(scene::download, [&game] { return std::make_unique<DownloadScene>(game); });
    scenes.add(scene::selecttrack2, [&game] { return std::make_unique<SelectTrack2Scene>(game); });
}

}  // namespace brimble::online
