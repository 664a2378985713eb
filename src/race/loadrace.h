// The loading screens before a race. "loadrace" (before "game") draws the three computer
// karts among karts 1 to 8 without the player's, and in a single race fetches their recorded
// drives and splits them into sample lists; "loadrace2" (before "game2") empties the online
// opponent's list for a race driven alone. Both move on after 500 ms; back does nothing.
#pragma once

#include "shell/game.h"

namespace brimble::race {

enum class LoaderKind { Single, Create };

class LoadRaceScene : public shell::GameScene {
  public:
    LoadRaceScene(shell::Game& game, LoaderKind kind) : GameScene(game), kind_(kind) {}
    void build(shell::Obj group) override;

  private:
    LoaderKind kind_;
};

// Draws the three opponents for a player on `playerKart`: OpKart2, OpKart3, OpKart4.
void drawOpponents(shell::Game& game, int playerKart);

// The game's CreatePath2/3/4: Path2, Path3 or Path4 (by `slot`) takes the recorded drive of
// `kart` from that grid slot of `track`; a kart, slot or track without a drive leaves it.
void createPath(shell::Globals& g, int track, int slot, int kart);

}  // namespace brimble::race
