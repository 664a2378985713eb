// The scene "raceover": the result of a single race or a practice run. While it is built it
// keeps the race's records for the track and lap count, counts the finish and the track win,
// pays the coins of a single race and saves; then it shows the times, the reward lines
// counting up onto the coin panel, the ways on, and the upload offer for a recorded five-lap
// race that beats the last uploaded time of its track.
#pragma once

#include "frontend/resultscreen.h"

namespace brimble::frontend {

class RaceOverScene : public ResultScreen {
  public:
    using ResultScreen::ResultScreen;

  private:
    void create() override;

    void countFinish();
    void uploadOffer();
    void onRaceAgain();
    void onMenu();
    void onUpload();

    platform::Obj uploadCover, uploadText, upload;

    bool singleRace = true;
    double userId = 0;
};

}  // namespace brimble::frontend
