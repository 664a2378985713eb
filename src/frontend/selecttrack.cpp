#include "frontend/selecttrack.h"

#include <string>
#include <vector>

#include "frontend/records.h"
#include "shell/helpers.h"

namespace brimble::frontend {

namespace {

// Where the two sessions differ: a practice run pays no prizes, so its list stands far off
// the screen (still rewritten on every step) and the track title takes the place under the
// icon.
struct Layout {
    double titleX, titleY;
    double prizeShift;  // added to every x of the prize rows
    double headingAlpha;
};
constexpr Layout kSingleRaceLayout{380, 190, 0, 1};
constexpr Layout kPracticeLayout{240, 273, 1500, 0};

constexpr double kIconSize = 150, kTrackSpacing = 140, kIconX = 240, kIconY = 173;
constexpr kit::Pic kPreviousArrow{"images/butprev.png", 100, 40, 100, 140};
constexpr kit::Pic kNextArrow{"images/butnext.png", 100, 40, 380, 140};
constexpr double kTitleWidth = 90, kTitleHeight = 25;

constexpr kit::Pic kPrizesHeading{"images/prizes.png", 90, 25, 100, 190};
constexpr double kFirstRowY = 216, kRowGap = 24;
constexpr double kPlaceX = 70, kPlaceSize = 25;
constexpr double kAmountX = 100, kAmountSize = 15;
constexpr double kCoinX = 130, kCoinSize = 15;

std::string trackImage(int track, const char* what) {
    return "images/track" + std::to_string(track) + what + ".png";
}

// The amounts line up in a column of centred texts: one space in front below 1000, two
// below 100.
std::string paddedAmount(int coins) {
    std::string pad = coins < 100 ? "  " : coins < 1000 ? " " : "";
    return pad + shell::numText(coins);
}

}  // namespace

void SelectTrackScene::create() {
    const Layout& layout = game.playMode() == shell::Practice ? kPracticeLayout : kSingleRaceLayout;
    backdrop(0.2);
    picture({"images/selecttrack.png", 240, 45, 240, 70});
    coinPanel(number("Coins"));

    std::vector<kit::CarouselItem> icons;
    for (int t = 1; t <= kTracks; ++t)
        icons.push_back({.item = picture({trackImage(t, "icon").c_str(), kIconSize, kIconSize})});
    tracks.build(*this, std::move(icons),
                 {.spacing = kTrackSpacing,
                  .x = kIconX,
                  .y = kIconY,
                  .first = static_cast<int>(number("CurrentTrack", 1)),
                  .previous = kPreviousArrow,
                  .next = kNextArrow,
                  .onStep = [this] { onStep(); }});

    for (int t = 1; t <= kTracks; ++t)
        trackTitles[t - 1] = picture({trackImage(t, "title").c_str(), kTitleWidth, kTitleHeight,
                                      layout.titleX, layout.titleY, 0});
    placePrizeList(layout.prizeShift, layout.headingAlpha);
    onStep();

    place<SelectTrackScene>(
        {{&SelectTrackScene::continueButton, {"images/butcontinuesmall.png", 100, 40, 380, 280}}});
    attach<SelectTrackScene>({{&SelectTrackScene::continueButton, &SelectTrackScene::onContinue}});
    backButton({"images/butbacksmall.png", 40, 40, 30, 70}, [this] { go(scene::menu); });
}

void SelectTrackScene::placePrizeList(double shift, double headingAlpha) {
    picture(kPrizesHeading)->alpha = headingAlpha;
    for (int p = 1; p <= kPlaces; ++p) {
        double y = kFirstRowY + (p - 1) * kRowGap;
        std::string place = "images/" + std::to_string(p) + ".png";
        picture({place.c_str(), kPlaceSize, kPlaceSize, kPlaceX + shift, y});
        amounts[p - 1] = text({.x = kAmountX + shift, .y = y, .size = kAmountSize});
        picture({"images/coin.png", kCoinSize, kCoinSize, kCoinX + shift, y});
    }
}

// Whatever belongs to the shown track follows the carousel's index at once, also while the
// icons still slide.
void SelectTrackScene::onStep() {
    int shown = tracks.current();
    for (int t = 1; t <= kTracks; ++t) show(trackTitles[t - 1], t == shown);
    for (int p = 1; p <= kPlaces; ++p)
        d().setText(amounts[p - 1], paddedAmount(PositionPrize(p, shown)));
}

void SelectTrackScene::onContinue() {
    store("CurrentTrack", tracks.current());
    go(scene::raceoptions);
}

}  // namespace brimble::frontend
