// The scene "selecttrack": the first screen of a single-player race and of a practice run.
// The player steps through the eight tracks; in a single race the list beside them shows the
// coins each finishing place pays on the shown track. Continue stores the shown track as
// CurrentTrack and moves on to the race options; Back stores nothing.
#pragma once

#include <array>

#include "frontend/kit/trackchooser.h"

namespace brimble::frontend {

class SelectTrackScene : public kit::TrackChooser {
  public:
    using TrackChooser::TrackChooser;

  private:
    static constexpr int kPlaces = 4;
    kit::TrackChooserDef chooser() override;
    void createDetails() override;
    void showTrack(int track) override;

    std::array<kit::Obj, kPlaces> amounts;
};

}  // namespace brimble::frontend
