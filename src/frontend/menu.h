#pragma once

#include "shell/game.h"

namespace brimble::frontend {

// The first screen. For now a title screen only: the menus with their panels come later.
class MenuScene : public shell::GameScene {
  public:
    using GameScene::GameScene;
    void build(shell::Obj group) override;
};

}  // namespace brimble::frontend
