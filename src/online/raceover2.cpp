#include "online/raceover2.h"

#include <cmath>

#include "frontend/records.h"
#include "online/account.h"
#include "online/protocol.h"
#include "online/uploadrace.h"

namespace brimble::online {

namespace {

// Rewards, in coins: the same on every track.
constexpr double kWinPrize = 500;  // 1st of the two; 2nd pays nothing
constexpr double kLongRaceLaps = 7;
constexpr double kLongRaceBonus = 250;

// The online counters of wins and losses.
constexpr const char* kWins = "StatsMulti1";
constexpr const char* kLosses = "StatsMulti2";

// Races of this many seconds or more are not uploaded here.
constexpr double kUploadLimit = 300;

// The upload panel: everything of it stands at its spot or 2000 to the right, off the screen.
constexpr double kSpotX = 355, kSpotY = 290, kAway = 2000;
constexpr double kDimmed = 0.5;
constexpr platform::RectDef kCover = {
    .x = 240, .y = 362, .width = 480, .height = 200, .fill = {0, 0, 0}, .alpha = 0.9};
// The message's lines start at the left of its box, so they end well before the buttons and
// the spinner that stand in the box's right half.
constexpr double kMessageX = 240, kMessageY = 290, kMessageSize = 11, kMessageWidth = 400;
constexpr platform::Align kMessageAlign = platform::Align::Left;
constexpr double kSpinStep = 5;  // degrees clockwise a frame

constexpr const char* kUploading =
    "That is a new personal best online time.\nYour race is being uploaded to our "
    "leaderboards.\nPlease wait while it uploads!";
constexpr const char* kUploadFailed = "Error trying to upload race\ntry again?";
constexpr const char* kUploaded = "Race Uploaded,\nSend via email to a friend?";

}  // namespace

void RaceOver2Scene::create() {
    userName = storedUserName(game);
    keepRecords(number("NumLapsMulti", 5));
    countGame();
    payReward(reward(position == 1 ? kWinPrize : 0, laps == kLongRaceLaps ? kLongRaceBonus : 0),
              true);

    showResult(kRaceLayout);
    place<RaceOver2Scene>(
        {{&RaceOver2Scene::spinner, {"images/loadingc.png", 40, 40, kSpotX + kAway, kSpotY}}});
    turning =
        onEnterFrame([this] { spinner->rotation = std::fmod(spinner->rotation + kSpinStep, 360); });
    if (uploadWanted())
        startUpload();
    else
        attachButtons();
    setBack([this] { onMenu(); });
    game.profile().save();
}

void RaceOver2Scene::countGame() {
    const char* counter = position == 1 ? kWins : position == 2 ? kLosses : nullptr;
    if (counter) game.profile().set(counter, number(counter) + 1);
}

// Only a recorded race can be sent; one no faster than the last upload of its track and lap
// count would change nothing on the leaderboards, and they take none of 300 seconds or more.
bool RaceOver2Scene::uploadWanted() const {
    const auto& g = game.g;
    return g.WriteFile && g.FinalTime < uploaded && g.FinalTime < kUploadLimit;
}

void RaceOver2Scene::startUpload() {
    raceAgain->alpha = menu->alpha = kDimmed;
    cover = rect(kCover);
    message = text({.text = kUploading,
                    .x = kMessageX,
                    .y = kMessageY,
                    .size = kMessageSize,
                    .align = kMessageAlign,
                    .boxWidth = kMessageWidth});
    place<RaceOver2Scene>(
        {{&RaceOver2Scene::upload, {"images/butupload.png", 200, 40, kSpotX + kAway, kSpotY}},
         {&RaceOver2Scene::mail, {"images/butemail.png", 200, 40, kSpotX + kAway, kSpotY}}});
    attach<RaceOver2Scene>({{&RaceOver2Scene::upload, &RaceOver2Scene::onUpload},
                            {&RaceOver2Scene::mail, &RaceOver2Scene::onMail}});
    spinner->x = kSpotX;
    d().toFront(spinner);

    // What was sent is what is stored, even when the player has left by the time it ends.
    const double sentLaps = laps, sentTrack = track, sentTime = game.g.FinalTime;
    std::weak_ptr<bool> here = lifetime();
    uploadBinary(game, kRaceFile, endpoint(game.settings, kCreate),
                 raceFields(game, sentLaps, challengeStartSide(game)),
                 [&game = game, here, this, sentLaps, sentTrack, sentTime](bool uploaded) {
                     if (uploaded) storeUploadedTime(game, sentLaps, sentTrack, sentTime);
                     // Once the player has left, the screen is no longer touched.
                     if (!here.expired() && !leaving()) uploadEnded(uploaded);
                 });
}

void RaceOver2Scene::uploadEnded(bool uploaded) {
    d().setText(message, uploaded ? kUploaded : kUploadFailed);
    (uploaded ? mail : upload)->x = kSpotX;
    spinner->x = kSpotX + kAway;
    raceAgain->alpha = menu->alpha = 1;
    attachButtons();
}

void RaceOver2Scene::attachButtons() {
    attach<RaceOver2Scene>({{&RaceOver2Scene::raceAgain, &RaceOver2Scene::onRaceAgain},
                            {&RaceOver2Scene::menu, &RaceOver2Scene::onMenu}});
}

// Every way out: the spinner stops with the count-up and the beep; an upload still under
// way no longer reaches this screen, which is leaving.
void RaceOver2Scene::leaveTo(const char* scene) {
    timeline().removeEnterFrame(turning);
    leave(scene, true);
}

void RaceOver2Scene::onRaceAgain() {
    leaveTo(scene::game2);
}

void RaceOver2Scene::onMenu() {
    leaveTo(scene::multi);
}

void RaceOver2Scene::onUpload() {
    leaveTo(scene::upload);
}

void RaceOver2Scene::onMail() {
    offerChallengeMail(game, userName);
}

}  // namespace brimble::online
