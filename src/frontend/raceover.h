#pragma once

#include "shell/game.h"

namespace brimble::frontend {

// Where a race ends. For now the result alone (time and place); records, statistics and
// rewards come with the front end.
class RaceOverScene : public shell::GameScene {
  public:
    using GameScene::GameScene;
    void build(shell::Obj group) override;
};

}  // namespace brimble::frontend
