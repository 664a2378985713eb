/*
 * Loads the stored race settings into members, builds the screen from them, and lets each tap
 * change a member, its picture and its stored value together. Buttons with several states are
 * stacks of pictures at one spot, switched by alpha alone. The best-time line depends on the lap
 * count, so it is rewritten whenever that changes.
 */
#include "frontend/raceoptions.h"

#include <string>

#include "frontend/records.h"
#include "race/painthue.h"

namespace brimble::frontend {

namespace {

// Where the two sessions differ: practice has no opponents, so their button stands off the
// screen, and Start says it is a practice run.
struct Layout {
    double opponentsX;
    const char* start;
};
constexpr Layout kSingleRaceLayout{405, "images/butstart.png"};
constexpr Layout kPracticeLayout{1425, "images/butstartpractice.png"};

// Invisible yet tappable: the pictures stacked on one button that are not the shown one.
constexpr double kHiddenButton = 0.01;

constexpr double kLabelX = 100, kBestTimeY = 287, kBestLapY = 302, kLabelSize = 10;
constexpr double kKartScale = 0.25, kKartX = 395, kKartY = 110;
constexpr double kButtonY = 220, kLapsX = 295, kSmallButtonWidth = 90, kButtonHeight = 40;

constexpr const char* kFastestLap = "Fastest Lap: ";
constexpr const char* kBestTime = "Best Time: ";
constexpr const char* kNoTime = "--.-";

// Builds both picture paths and profile keys. The cast drops the decimals that to_string gives a
// double: kart 3 yields "PaintJob3", not "PaintJob3.000000".
std::string numbered(const char* prefix, double n, const char* suffix) {
    return prefix + std::to_string(static_cast<int>(n)) + suffix;
}

// 3 -> 5 -> 7 -> 3; a count the race options never offer starts the round again at 3.
double nextLaps(double laps) {
    if (laps == 3) return 5;
    if (laps == 5) return 7;
    return 3;
}

}  // namespace

void RaceOptionsScene::create() {
    // Any mode other than Practice gets the single-race layout.
    const Layout& layout = game.playMode() == shell::Practice ? kPracticeLayout : kSingleRaceLayout;
    track_ = static_cast<int>(number("CurrentTrack", 1));
    laps_ = number("NumLaps", 5);
    ghostMode_ = flag("GhostMode");
    int kart = static_cast<int>(number("CurrentKart", 1));
    int paintJob = static_cast<int>(number(numbered("PaintJob", kart, ""), 1));

    backdrop(0.2);
    picture({"images/raceoptions.png", 240, 45, 240, 70});
    coinPanel(number("Coins"));

    picture({numbered("images/track", track_, "icon.png").c_str(), 150, 150, 100, 200});
    picture({numbered("images/track", track_, "title.png").c_str(), 90, 25, 100, 110});
    rect({.x = 100, .y = 295, .width = 150, .height = 40, .fill = {0, 0, 0}, .alpha = 0.7});
    bestTime = text({.x = kLabelX, .y = kBestTimeY, .size = kLabelSize});
    writeBestTime();
    // A track without a lap yields 100000, which is above the 799 limit of shownTime and so reads
    // "--.-".
    double fastestLap = number(numbered("FastestLap", track_, ""), NoLapTime);
    text({.text = kFastestLap + shownTime(fastestLap),
          .x = kLabelX,
          .y = kBestLapY,
          .size = kLabelSize});

    picture({"images/yourkart.png", 150, 25, 300, 110});
    kartPicture(kart, race::PaintHue(kart, paintJob), kKartScale, kKartX, kKartY);
    picture({numbered("images/stats", kart, ".png").c_str(), 35, 35, 445, 110});

    // ghost is placed after solid on the same spot, so at full alpha it covers solid, which itself
    // never changes.
    place<RaceOptionsScene>({
        {&RaceOptionsScene::shopButton, {"images/butshop.png", 200, 40, 350, 160}},
        {&RaceOptionsScene::solid,
         {"images/butsolid.png", kSmallButtonWidth, kButtonHeight, layout.opponentsX, kButtonY}},
        {&RaceOptionsScene::ghost,
         {"images/butghost.png", kSmallButtonWidth, kButtonHeight, layout.opponentsX, kButtonY,
          ghostMode_ ? 1 : kHiddenButton}},
    });
    for (size_t i = 0; i < kLapCounts.size(); ++i) {
        lapPictures[i] = picture({numbered("images/butlaps", kLapCounts[i], ".png").c_str(),
                                  kSmallButtonWidth, kButtonHeight, kLapsX, kButtonY});
        // All three stacked pictures run the same action, so it does not matter which of them
        // receives the tap.
        onTap(lapPictures[i], [this] { onLaps(); });
    }
    showLaps();
    place<RaceOptionsScene>({{&RaceOptionsScene::startButton, {layout.start, 200, 40, 350, 280}}});
    attach<RaceOptionsScene>({
        {&RaceOptionsScene::shopButton, &RaceOptionsScene::onShop},
        {&RaceOptionsScene::solid, &RaceOptionsScene::onOpponents},
        {&RaceOptionsScene::ghost, &RaceOptionsScene::onOpponents},
        {&RaceOptionsScene::startButton, &RaceOptionsScene::onStart},
    });
    backButton({"images/butbacksmall.png", 40, 40, 30, 70}, [this] { go(scene::selecttrack); });
}

// With a stored count other than 3, 5 or 7 no picture is fully shown, but the stack still takes
// taps, and the first one selects 3.
void RaceOptionsScene::showLaps() {
    for (size_t i = 0; i < kLapCounts.size(); ++i)
        lapPictures[i]->alpha = kLapCounts[i] == laps_ ? 1 : kHiddenButton;
}

void RaceOptionsScene::writeBestTime() {
    // The key is missing only for a lap count without a slot; a key with no time stored reads as
    // NoRaceTime. Both end as "--.-".
    auto key = timeKey("MyTimes", laps_, track_);
    d().setText(bestTime, kBestTime + (key ? shownTime(number(*key, NoRaceTime)) : kNoTime));
}

void RaceOptionsScene::onLaps() {
    laps_ = nextLaps(laps_);
    showLaps();
    store("NumLaps", laps_);
    // Must follow the change of laps_, which picks the key: on track 3, going from 5 to 7 laps
    // moves from "MyTimesB3" to "MyTimesA3".
    writeBestTime();
}

void RaceOptionsScene::onOpponents() {
    ghostMode_ = !ghostMode_;
    ghost->alpha = ghostMode_ ? 1 : kHiddenButton;
    store("GhostMode", ghostMode_);
}

void RaceOptionsScene::onShop() {
    game.g.GoFromShop = scene::raceoptions;
    go(scene::shop);
}

void RaceOptionsScene::onStart() {
    go(scene::loadrace);
}

}  // namespace brimble::frontend
