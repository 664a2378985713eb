/*
 * Declares a scene that waits briefly, then moves on by itself.
 */
#pragma once

#include "shell/game.h"

namespace brimble::shell {

class AdScene : public GameScene {
  public:
    using GameScene::GameScene;
    void build(Obj group) override;
};

}  // namespace brimble::shell
