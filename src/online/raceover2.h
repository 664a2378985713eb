// The scene "raceover2": the result of an online challenge, the race against one downloaded
// race. While it is built it keeps the race's records for the track and the online lap count,
// counts the online win or loss, pays the coins and saves; it shows the result as the single
// race's result screen does, and when the race was recorded and beats the time last uploaded
// for its track and lap count (under 300 seconds) it uploads it at once behind a waiting
// panel, then offers the challenge mail, or after a failure a retry through "upload".
#pragma once

#include <string>

#include "frontend/resultscreen.h"

namespace brimble::online {

class RaceOver2Scene : public frontend::ResultScreen {
  public:
    using ResultScreen::ResultScreen;

  private:
    using Obj = platform::Obj;

    void create() override;

    void countGame();
    bool uploadWanted() const;
    void startUpload();
    void uploadEnded(bool uploaded);
    void attachButtons();
    void leaveTo(const char* scene);
    void onRaceAgain();
    void onMenu();
    void onUpload();
    void onMail();

    Obj spinner, cover, message, upload, mail;
    std::string userName;
    platform::ListenerId turning;
};

}  // namespace brimble::online
