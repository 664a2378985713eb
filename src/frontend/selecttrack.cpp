#include "frontend/selecttrack.h"

#include <string>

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

const Layout& layoutFor(shell::PlayMode mode) {
    return mode == shell::Practice ? kPracticeLayout : kSingleRaceLayout;
}

constexpr kit::Pic kContinue{"images/butcontinuesmall.png", 100, 40, 380, 280};

constexpr kit::Pic kPrizesHeading{"images/prizes.png", 90, 25, 100, 190};
constexpr double kFirstRowY = 216, kRowGap = 24;
constexpr double kPlaceX = 70, kPlaceSize = 25;
constexpr double kAmountX = 100, kAmountSize = 15;
constexpr double kCoinX = 130, kCoinSize = 15;

// The amounts line up in a column of centred texts: one space in front below 1000, two
// below 100.
std::string paddedAmount(int coins) {
    std::string pad = coins < 100 ? "  " : coins < 1000 ? " " : "";
    return pad + shell::numText(coins);
}

}  // namespace

kit::TrackChooserDef SelectTrackScene::chooser() {
    const Layout& layout = layoutFor(game.playMode());
    return {.titleX = layout.titleX,
            .titleY = layout.titleY,
            .start = kContinue,
            .next = scene::raceoptions,
            .back = scene::menu};
}

void SelectTrackScene::createDetails() {
    const Layout& layout = layoutFor(game.playMode());
    const double shift = layout.prizeShift;
    picture(kPrizesHeading)->alpha = layout.headingAlpha;
    for (int p = 1; p <= kPlaces; ++p) {
        double y = kFirstRowY + (p - 1) * kRowGap;
        std::string place = "images/" + std::to_string(p) + ".png";
        picture({place.c_str(), kPlaceSize, kPlaceSize, kPlaceX + shift, y});
        amounts[p - 1] = text({.x = kAmountX + shift, .y = y, .size = kAmountSize});
        picture({"images/coin.png", kCoinSize, kCoinSize, kCoinX + shift, y});
    }
}

void SelectTrackScene::showTrack(int track) {
    for (int p = 1; p <= kPlaces; ++p)
        d().setText(amounts[p - 1], paddedAmount(PositionPrize(p, track)));
}

}  // namespace brimble::frontend
