// What the two result screens share: the single race's "raceover" and the online challenge's
// "raceover2". While they are built they keep the race's best lap and best time for the track
// and lap count, remember the old values for the times text and the last uploaded time for
// the upload, and store the reward; then they show the panels, the times, the title, the coin
// panel, the cup, the reward lines counting up onto the panel and the two buttons.
#pragma once

#include <string>

#include "frontend/kit/screen.h"

namespace brimble::frontend {

// "1st" .. "4th" for the places a race can give; "<n>th" for any other.
std::string placeWord(int position);

// The coins of one race, part by part; every part is a multiple of 50.
struct Reward {
    double prize = 0, laps = 0, record = 0, bestLap = 0;
    double total() const { return prize + laps + record + bestLap; }
};

// The count-up of a race's reward onto the coin panel: waiting until the total's line has
// slid in, counting 25 coins a frame, done. The coins are stored before it starts; it only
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

class ResultScreen : public kit::Screen {
  public:
    using Screen::Screen;

    // Where the pieces stand; a practice run moves some of them off the screen.
    struct Layout {
        const char* title;
        double bg1X, bg2X, timesX, raceAgainX, menuX;
        double cupAlpha;
    };
    static const Layout kRaceLayout;

  protected:
    // Reads the race and the profile (track, place, sound, balance) and stores what the race
    // improved for the track and the given lap count, unsaved.
    void keepRecords(double lapCount);
    // The prize and lap bonus the screen pays, with the record bonuses this race earned.
    Reward reward(double prize, double lapBonus) const;
    // A paid reward is stored on top of the balance read at build (unsaved) and counted up;
    // an unpaid one leaves the balance alone and its lines stay hidden.
    void payReward(const Reward& reward, bool paid);
    // Everything from the background to the two buttons, without their taps; starts the
    // count-up's per-frame action.
    void showResult(const Layout& layout);
    // The way out: the count-up ends with the screen, and the beep with it when asked.
    void leave(const char* scene, bool stopBeep);

    platform::Obj bg1, bg2, times, title, cup, raceAgain, menu;

    // Read at build.
    bool soundOn = true;
    int track = 1, position = 4;
    double laps = 5, balance = 0;
    // Found by the records update.
    double oldBest = 0, oldLap = 0, uploaded = 0;
    bool newRecord = false, newLap = false;

  private:
    void rewardLines();
    void countUp();
    std::string timesText() const;

    Reward reward_;
    bool paid_ = false;
    RewardTally tally_;
    platform::ListenerId counting_;
};

}  // namespace brimble::frontend
