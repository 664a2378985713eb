// The scene "paint": the paint shop for one kart, the one named by PaintCar (the kart in use
// when nothing names one). The arrows step through the five paint jobs with wrap-around; a
// repaint costs 1000 coins, needs them, and stores the job shown. Back returns to the garage.
#pragma once

#include "frontend/kit/screen.h"

namespace brimble::frontend {

class PaintScene : public kit::Screen {
  public:
    using Screen::Screen;

  private:
    using Obj = platform::Obj;

    void create() override;
    void onLeft();
    void onRight();
    void onPaintNow();
    void showJob();
    int storedJob();

    int kart = 1, job = 1;
    double balance = 0;
    Obj kartPic, left, right, current, paintNow;
};

}  // namespace brimble::frontend
