#include "frontend/raceover.h"

#include <string>

#include "frontend/records.h"

namespace brimble::frontend {

namespace {

// Lap bonuses, in coins; 3 laps pay none.
struct LapBonus {
    double laps, coins;
};
constexpr LapBonus kLapBonus[] = {{5, 100}, {7, 250}};

// The upload offer.
constexpr const char* kUploadOffer =
    "New personal best online time.\nUpload your race to the leaderboard\nor send it to a "
    "friend to race!";
constexpr double kUploadLaps = 5;

// A practice run pays nothing: its layout drops the reward panel, the cup and race again.
constexpr ResultScreen::Layout kPracticeLayout = {
    "images/pracover.png", 2000, 240, 240, 2000, 240, 0};

double lapBonus(double laps) {
    for (const LapBonus& b : kLapBonus)
        if (b.laps == laps) return b.coins;
    return 0;
}

}  // namespace

void RaceOverScene::create() {
    singleRace = game.playMode() == shell::SingleRace;
    userId = number("UserID");
    keepRecords(number("NumLaps", 5));
    countFinish();
    payReward(reward(PositionPrize(position, track), lapBonus(laps)), singleRace);

    showResult(singleRace ? kRaceLayout : kPracticeLayout);
    if (game.g.WriteFile && laps == kUploadLaps && game.g.FinalTime < uploaded) uploadOffer();
    game.profile().save();

    if (singleRace)
        attach<RaceOverScene>({{&RaceOverScene::raceAgain, &RaceOverScene::onRaceAgain}});
    attach<RaceOverScene>({{&RaceOverScene::menu, &RaceOverScene::onMenu}});
    setBack([this] { onMenu(); });
}

void RaceOverScene::countFinish() {
    auto& profile = game.profile();
    // A place the race cannot give is counted nowhere rather than under a key of its own.
    if (position >= 1 && position <= 4) {
        const std::string statsKey = "Stats" + std::to_string(position);
        profile.set(statsKey, number(statsKey) + 1);
    }
    if (position == 1) {
        // All eight track wins unlock the last kart of the garage.
        profile.set("TrackWins" + std::to_string(track), true);
        profile.save();
    }
}

void RaceOverScene::uploadOffer() {
    uploadCover =
        rect({.x = 240, .y = 362, .width = 480, .height = 200, .fill = {0, 0, 0}, .alpha = 0.9});
    uploadText = text({.text = kUploadOffer, .x = 130, .y = 290, .size = 11, .boxWidth = 200});
    place<RaceOverScene>({{&RaceOverScene::upload, {"images/butupload.png", 200, 40, 355, 290}}});
    attach<RaceOverScene>({{&RaceOverScene::upload, &RaceOverScene::onUpload}});
}

void RaceOverScene::onRaceAgain() {
    leave(scene::selecttrack, true);
}

void RaceOverScene::onMenu() {
    leave(scene::menu, true);
}

// The beep is left to end by itself on the way to the upload.
void RaceOverScene::onUpload() {
    leave(userId == 0 ? scene::signup2 : scene::upload2, false);
}

}  // namespace brimble::frontend
