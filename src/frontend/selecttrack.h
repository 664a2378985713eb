// The scene "selecttrack": the first screen of a single-player race and of a practice run.
// The player steps through the eight tracks; in a single race the list beside them shows the
// coins each finishing place pays on the shown track. Continue stores the shown track as
// CurrentTrack and moves on to the race options; Back stores nothing.
#pragma once

#include <array>

#include "frontend/kit/carousel.h"
#include "frontend/kit/screen.h"

namespace brimble::frontend {

class SelectTrackScene : public kit::Screen {
  public:
    using Screen::Screen;

  private:
    static constexpr int kTracks = 8, kPlaces = 4;

    void create() override;
    void placePrizeList(double shift, double headingAlpha);
    void onStep();
    void onContinue();

    kit::Obj continueButton;
    kit::Carousel tracks;
    std::array<kit::Obj, kTracks> trackTitles;
    std::array<kit::Obj, kPlaces> amounts;
};

}  // namespace brimble::frontend
