/*
 * Adapts the shared track chooser to creating a race, giving it a layout and the scenes that lie
 * before and after it. The lap count is read once, when the details are built, and then selects
 * the best time shown for a track. showTrack needs createDetails to have run, since it uses the
 * lap count and the label set there.
 */
#include "online/selecttrack2.h"

#include <string>

#include "frontend/records.h"

namespace brimble::online {

namespace {
using frontend::kit::Pic;

constexpr Pic kStart{"images/butstartcreate.png", 200, 40, 240, 280};
constexpr double kTitleX = 380, kTitleY = 220;
constexpr double kBoxX = 100, kBoxY = 220, kBoxWidth = 110, kBoxHeight = 40, kBoxAlpha = 0.7;
constexpr double kLabelSize = 10;
constexpr double kDefaultLaps = 5;

constexpr const char* kBestTime = "Best Time: ";
constexpr const char* kNoTime = "--.-";
}  // namespace

frontend::kit::TrackChooserDef SelectTrack2Scene::chooser() {
    return {.titleX = kTitleX,
            .titleY = kTitleY,
            .start = kStart,
            .next = scene::loadrace2,
            .back = scene::multi};
}

void SelectTrack2Scene::createDetails() {
    laps_ = number("NumLapsMulti", kDefaultLaps);
    rect({.x = kBoxX,
          .y = kBoxY,
          .width = kBoxWidth,
          .height = kBoxHeight,
          .fill = {0, 0, 0},
          .alpha = kBoxAlpha});
    bestTime_ = text(
        {.text = std::string(kBestTime) + kNoTime, .x = kBoxX, .y = kBoxY, .size = kLabelSize});
}

// A lap count without a best-time slot leaves the label as it started.
void SelectTrack2Scene::showTrack(int track) {
    auto key = frontend::timeKey("MyTimes", laps_, track);
    if (!key) return;
    d().setText(bestTime_, kBestTime + frontend::shownTime(number(*key, frontend::NoRaceTime)));
}

// The race that follows is recorded for the upload.
void SelectTrack2Scene::onStart() {
    // RaceOver2Scene::uploadWanted tests this same flag before it offers a race to the server.
    game.g.WriteFile = true;
}

}  // namespace brimble::online
