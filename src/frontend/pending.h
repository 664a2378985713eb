// Stand-in screens for the scenes that other screens already lead to but that are not built
// yet (the information and more-games screens, the online screens): the menu background, a
// line saying what is coming, and a back button that returns where the scene would.
#pragma once

#include "frontend/kit/screen.h"

namespace brimble::frontend {

struct PendingDef {
    const char* what;       // "Online play", ...
    const char* returnsTo;  // the scene its back action leads to
};

class PendingScene : public kit::Screen {
  public:
    PendingScene(shell::Game& game, PendingDef def) : Screen(game), def_(def) {}

  private:
    void create() override;
    PendingDef def_;
};

}  // namespace brimble::frontend
