// The scene "info": the game's information text, a link to the maker's page on the social
// network (opened in the system's browser, the game stays here), the way to the more-games
// screen, and back to the menu. Every tap is live from the build.
#pragma once

#include "frontend/kit/screen.h"

namespace brimble::frontend {

class InfoScene : public kit::Screen {
  public:
    using Screen::Screen;

  private:
    using Obj = platform::Obj;

    void create() override;
    void onSocial();
    void onMore();
    void onBack();

    Obj title, social, moreGames, infoText;
};

}  // namespace brimble::frontend
