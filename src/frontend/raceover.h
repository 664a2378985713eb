// The scene "raceover": the result of a single race or a practice run. While it is built it
// keeps the race's records for the track and lap count, counts the finish and the track win,
// pays the coins of a single race and saves; then it shows the times, the reward lines
// counting up onto the coin panel, the ways on, and the upload offer for a recorded five-lap
// race that beats the last uploaded time of its track.
#pragma once

#include <string>

#include "frontend/kit/screen.h"

namespace brimble::frontend {

// The count-up of a single race's reward onto the coin panel: waiting until the total's line
// has slid in, counting 25 coins a frame, done. The coins are stored before it starts; it only
// shows them, so leaving early loses nothing.
struct RewardTally {
    enum class State { Waiting, Counting, Done };
    State state = State::Waiting;
    platform::Obj totalLine;
    double total = 0;
    double remaining = 0;  // still to be counted onto the panel
    double shown = 0;      // the panel's value while counting
    double balance = 0;    // the balance stored at build: the panel's value once done
};

class RaceOverScene : public kit::Screen {
  public:
    using Screen::Screen;

  private:
    void create() override;

    void updateRecords();
    void payReward();
    void rewardLines();
    void uploadOffer();
    void countUp();
    void leave(const char* scene, bool stopBeep);
    void onRaceAgain();
    void onMenu();
    void onUpload();
    std::string timesText() const;

    platform::Obj bg1, bg2, times, title, cup, raceAgain, menu, uploadCover, uploadText, upload;

    // Read at build.
    bool singleRace = true, soundOn = true;
    int track = 1, position = 4;
    double laps = 5, userId = 0, balance = 0;
    // Found by the records update.
    double oldBest = 0, oldLap = 0, uploaded = 0;
    bool newRecord = false, newLap = false;

    // The coins of a single race; a practice run pays none.
    struct Reward {
        double prize = 0, laps = 0, record = 0, bestLap = 0;
        double total() const { return prize + laps + record + bestLap; }
    } reward;

    RewardTally tally;
    platform::ListenerId counting;
};

}  // namespace brimble::frontend
