// The scene "selecttrack2": the track of a race the player creates for others to download.
// There is no lap choice: a created race has NumLapsMulti laps, and beside the track stands
// the player's best race time on the shown track for that lap count. Start stores the track
// and leads to the race through its loader, with the drive recorded for the upload.
#pragma once

#include "frontend/kit/trackchooser.h"

namespace brimble::online {

class SelectTrack2Scene : public frontend::kit::TrackChooser {
  public:
    using TrackChooser::TrackChooser;

  private:
    frontend::kit::TrackChooserDef chooser() override;
    void createDetails() override;
    void showTrack(int track) override;
    void onStart() override;

    double laps_ = 0;
    platform::Obj bestTime_;
};

}  // namespace brimble::online
