#pragma once

#include "frontend/kit/screen.h"

namespace brimble::frontend {

// The scene "paint".
class PaintScene : public kit::Screen {
  public:
    using Screen::Screen;

  private:
    void create() override;
};

}  // namespace brimble::frontend
