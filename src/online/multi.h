// The scene "multi", the home of online play: create a race for others, download one from a
// track's leaderboard, find the races of a friend's user name, visit the garage, or change the
// user name. It sends no request; of the profile it writes only Session, the play mode of the
// race that follows. Everything it shows is read when it is built, so coming back from the
// garage shows the new balance, kart and paint.
#pragma once

#include "frontend/kit/screen.h"

namespace brimble::online {

class MultiScene : public frontend::kit::Screen {
  public:
    using Screen::Screen;

  private:
    using Obj = platform::Obj;

    void create() override;
    void onCreate();
    void onDownload();
    void onSearch();
    void onGarage();
    void onChangeName();

    Obj createButton, downloadButton, searchButton, updateButton, shopButton;
};

}  // namespace brimble::online
