// The scene "download": fetches the race picked in a race list (DownloadRace) and starts the
// online race against it. A well-formed race file becomes OpGame and the race "game2"
// follows; anything else (no connection, a refusal, a reply that is not a race file) ends on
// the hub with the "Network Error" alert and leaves OpGame as it was. The screen has no
// control and ignores the back key, so the wait and the request always run to their end.
#pragma once

#include "frontend/kit/screen.h"

namespace brimble::online {

class DownloadScene : public frontend::kit::Screen {
  public:
    using Screen::Screen;

  private:
    void create() override;
    void fetch();
    void onRace(const platform::HttpResponse& reply);
};

}  // namespace brimble::online
