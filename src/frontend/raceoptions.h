// The scene "raceoptions": between the track selection and the race. It shows the chosen
// track with the player's best time for the chosen lap count and the best lap, the player's
// kart in its paint job, and the controls that set up the race: laps 3 / 5 / 7, solid or
// ghost opponents (single race only), the shop, Start and Back. Every control stores its
// setting at once; Start stores nothing.
#pragma once

#include <array>

#include "frontend/kit/screen.h"

namespace brimble::frontend {

class RaceOptionsScene : public kit::Screen {
  public:
    using Screen::Screen;

  private:
    static constexpr std::array<double, 3> kLapCounts = {3, 5, 7};

    void create() override;
    void showLaps();
    void writeBestTime();
    void onLaps();
    void onOpponents();
    void onShop();
    void onStart();

    int track_ = 1;
    double laps_ = 5;
    bool ghostMode_ = false;

    kit::Obj bestTime;
    kit::Obj shopButton, solid, ghost, startButton;
    std::array<kit::Obj, kLapCounts.size()> lapPictures;
};

}  // namespace brimble::frontend
