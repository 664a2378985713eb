/*
 * Prepares the opponents' data behind a loading picture, then moves on to the race scene by timer.
 * For the single kind, build draws three karts into the shared globals, and a single race also
 * fetches each drive as text and splits it into a list. The draw has to come first, because
 * createPath looks drives up by the drawn kart numbers.
 */
#include "race/loadrace.h"

#include <algorithm>
#include <vector>

#include "shell/helpers.h"
#include "shell/scenenames.h"
#include "trackdata/paths.h"

namespace brimble::race {

namespace {
constexpr double kWaitMs = 500;
}

void drawOpponents(shell::Game& game, int playerKart) {
    std::vector<int> pool;
    // A player on kart 1 to 8 leaves seven to draw from; kart 9 is not in the pool, so all eight
    // stay.
    for (int k = 1; k <= 8; ++k)
        if (k != playerKart) pool.push_back(k);
    int drawn[3];
    for (int& d : drawn) {
        // Every draw takes from what is left, so no kart comes twice.
        int at = game.pf.random.range(1, static_cast<int>(pool.size()));
        d = pool[static_cast<size_t>(at - 1)];
        pool.erase(pool.begin() + (at - 1));
    }
    game.g.OpKart2 = drawn[0];
    game.g.OpKart3 = drawn[1];
    game.g.OpKart4 = drawn[2];
}

void createPath(shell::Globals& g, int track, int slot, int kart) {
    std::string* into = slot == 2   ? &g.Path2
                        : slot == 3 ? &g.Path3
                        : slot == 4 ? &g.Path4
                                    : nullptr;
    if (!into) return;
    // Without a drive the text keeps its old content. That is why build empties the three texts
    // after splitting: a leftover would be split again as the next race's drive.
    if (auto text = trackdata::trackPaths(track).drive(slot, kart)) *into = std::move(*text);
}

void LoadRaceScene::build(shell::Obj group) {
    auto& d = display();
    auto& g = game.g;
    game.pf.audio->stop(0);
    d.newImage(group,
               {.image = "images/menubg.jpg", .width = 600, .height = 400, .x = 240, .y = 160});
    d.newRect(group,
              {.x = 240, .y = 160, .width = 600, .height = 400, .fill = {0, 0, 0}, .alpha = 0.5});
    d.newImage(group,
               {.image = "images/loading.png", .width = 200, .height = 50, .x = 240, .y = 160});

    std::string next;
    if (kind_ == LoaderKind::Single) {
        drawOpponents(game, static_cast<int>(game.profileNumber("CurrentKart", 1)));
        // Emptied before the mode is checked, so that practice does not inherit the lists of an
        // earlier race.
        g.OpGame2.clear();
        g.OpGame3.clear();
        g.OpGame4.clear();
        if (game.playMode() == shell::SingleRace) {
            const int track = static_cast<int>(game.profileNumber("CurrentTrack", 1));
            createPath(g, track, 2, g.OpKart2);
            createPath(g, track, 3, g.OpKart3);
            createPath(g, track, 4, g.OpKart4);
            g.OpGame2 = shell::splitFields(g.Path2, ',');
            g.OpGame3 = shell::splitFields(g.Path3, ',');
            g.OpGame4 = shell::splitFields(g.Path4, ',');
            // Only the lists stay; the texts are let go.
            g.Path2 = std::string();
            g.Path3 = std::string();
            g.Path4 = std::string();
        }
        next = scene::game;
    } else {
        g.OpGame.clear();
        next = scene::game2;
    }
    // The scene name is captured by value, since the local is gone when the timer fires.
    after(kWaitMs, [this, next] { game.gotoScene(next); });
    setBack([] {});
}

}  // namespace brimble::race
