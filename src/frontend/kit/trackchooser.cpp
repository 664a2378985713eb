/*
 * Runs the build in a fixed order and leaves the gaps to the derived chooser. The carousel holds
 * the index of the shown track; onStep() carries it to the titles and to showTrack(), once at the
 * end of the build and again from the carousel's step action. start() reads the same index, so the
 * track stored is the one whose title shows.
 */
#include "frontend/kit/trackchooser.h"

#include <string>
#include <vector>

namespace brimble::frontend::kit {

namespace {
constexpr double kVeil = 0.2;
constexpr Pic kHeading{"images/selecttrack.png", 240, 45, 240, 70};
constexpr double kIconSize = 150, kTrackSpacing = 140, kIconX = 240, kIconY = 173;
constexpr Pic kPreviousArrow{"images/butprev.png", 100, 40, 100, 140};
constexpr Pic kNextArrow{"images/butnext.png", 100, 40, 380, 140};
constexpr double kTitleWidth = 90, kTitleHeight = 25;
constexpr Pic kBackButton{"images/butbacksmall.png", 40, 40, 30, 70};

std::string trackImage(int track, const char* what) {
    return "images/track" + std::to_string(track) + what + ".png";
}
}  // namespace

void TrackChooser::create() {
    def_ = chooser();
    backdrop(kVeil);
    picture(kHeading);
    coinPanel(number("Coins"));

    std::vector<CarouselItem> icons;
    for (int t = 1; t <= kTracks; ++t)
        icons.push_back({.item = picture({trackImage(t, "icon").c_str(), kIconSize, kIconSize})});
    // With CurrentTrack 3, icon 3 stands at 240, icon 4 at 240 + 140 = 380 and icon 2 at 100. The
    // carousel clamps a stored number outside 1 to 8.
    tracks_.build(*this, std::move(icons),
                  {.spacing = kTrackSpacing,
                   .x = kIconX,
                   .y = kIconY,
                   .first = static_cast<int>(number("CurrentTrack", 1)),
                   .previous = kPreviousArrow,
                   .next = kNextArrow,
                   .onStep = [this] { onStep(); }});
    for (int t = 1; t <= kTracks; ++t)
        titles_[t - 1] = picture({trackImage(t, "title").c_str(), kTitleWidth, kTitleHeight,
                                  def_.titleX, def_.titleY, 0});

    createDetails();
    // Needs the titles and the objects of createDetails(), so it follows both. The carousel's
    // build does not run the step action, and the titles start at alpha 0.
    onStep();

    startButton_ = picture(def_.start);
    onTap(startButton_, [this] { start(); });
    const char* back = def_.back;
    backButton(kBackButton, [this, back] { go(back); });
}

void TrackChooser::onStep() {
    int shown = tracks_.current();
    for (int t = 1; t <= kTracks; ++t) show(titles_[t - 1], t == shown);
    showTrack(shown);
}

// The carousel already holds the track a running slide moves to.
void TrackChooser::start() {
    store("CurrentTrack", tracks_.current());
    onStart();
    go(def_.next);
}

}  // namespace brimble::frontend::kit
