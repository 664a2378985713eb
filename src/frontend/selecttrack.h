#pragma once

#include "frontend/kit/screen.h"

namespace brimble::frontend {

// The scene "selecttrack".
class SelectTrackScene : public kit::Screen {
  public:
    using Screen::Screen;

  private:
    void create() override;
};

}  // namespace brimble::frontend
