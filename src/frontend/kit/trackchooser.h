// The screen both track selections are made of: under a light veil the heading
// "images/selecttrack.png", the coin panel, the carousel of the eight track icons with its
// arrows, the eight track titles at one place (only the shown track's visible), a start
// button that stores the shown track as CurrentTrack and moves on, and the back button, which
// stores nothing. A chooser adds what belongs to its kind of race between the titles and the
// buttons, and keeps it on the shown track.
#pragma once

#include <array>

#include "frontend/kit/carousel.h"
#include "frontend/kit/screen.h"

namespace brimble::frontend::kit {

struct TrackChooserDef {
    double titleX = 0, titleY = 0;  // where the track titles stand
    Pic start;                      // the start button
    const char* next = "";          // where start leads
    const char* back = "";          // where back leads
};

class TrackChooser : public Screen {
  public:
    using Screen::Screen;

  protected:
    static constexpr int kTracks = 8;

    // Read once, while the screen is built.
    virtual TrackChooserDef chooser() = 0;
    // The chooser's own objects, built after the track titles.
    virtual void createDetails() = 0;
    // Puts the chooser's own objects on the shown track: once built, and at every accepted
    // step, while the icons still slide.
    virtual void showTrack(int track) = 0;
    // Runs on start, after CurrentTrack is stored and before the move.
    virtual void onStart() {}

    int shownTrack() const { return tracks_.current(); }

  private:
    void create() final;
    void onStep();
    void start();

    TrackChooserDef def_;
    Carousel tracks_;
    std::array<Obj, kTracks> titles_;
    Obj startButton_;
};

}  // namespace brimble::frontend::kit
