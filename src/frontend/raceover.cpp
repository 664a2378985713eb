#include "frontend/raceover.h"

#include <algorithm>
#include <vector>

#include "frontend/records.h"
#include "shell/helpers.h"

namespace brimble::frontend {

namespace {

using shell::numText;

constexpr double kVeil = 0.5;

// Rewards, in coins. Every amount is a multiple of 50, so the count-up of 25 a frame ends
// on 0.
struct LapBonus {
    double laps, coins;
};
constexpr LapBonus kLapBonus[] = {{5, 100}, {7, 250}};
constexpr double kRecordBonus = 250;
constexpr double kBestLapBonus = 250;
constexpr const char* kPlaceWord[] = {"1st", "2nd", "3rd", "4th"};
constexpr int kCups = 4;

// The reward lines and their slide in.
constexpr double kLineX = 400, kLineSlide = -50;
constexpr double kLineTop = 120, kLineGap = 15;
constexpr double kLineSize = 11, kTotalSize = 13;
constexpr double kFirstLineMs = 500, kLineStaggerMs = 500, kLineSlideMs = 1000;

// The count-up.
constexpr double kCountStep = 25;  // coins a frame
constexpr int kBeepChannel = 4;
constexpr double kBeepFadeInMs = 100;

// The times text.
constexpr double kTimesY = 160, kTimesSize = 8, kTimesBoxWidth = 120, kTimesBoxHeight = 60;

// The upload offer.
constexpr const char* kUploadOffer =
    "New personal best online time.\nUpload your race to the leaderboard\nor send it to a "
    "friend to race!";
constexpr double kUploadLaps = 5;

// A practice run pays nothing: its layout drops the reward panel, the cup and race again.
struct Layout {
    const char* title;
    double bg1X, bg2X, timesX, raceAgainX, menuX;
    double cupAlpha;
};
constexpr Layout kRaceLayout = {"images/titleresult.png", 350, 130, 180, 355, 125, 1};
constexpr Layout kPracticeLayout = {"images/pracover.png", 2000, 240, 240, 2000, 240, 0};

std::string placeWord(int position) {
    if (position >= 1 && position <= 4) return kPlaceWord[position - 1];
    return numText(position) + "th";
}

double lapBonus(double laps) {
    for (const LapBonus& b : kLapBonus)
        if (b.laps == laps) return b.coins;
    return 0;
}

}  // namespace

void RaceOverScene::create() {
    singleRace = game.playMode() == shell::SingleRace;
    track = static_cast<int>(number("CurrentTrack", 1));
    laps = number("NumLaps", 5);
    position = static_cast<int>(game.g.FinalPosition);
    soundOn = flag("SoundOn", true);
    userId = number("UserID");
    balance = number("Coins");
    updateRecords();
    payReward();
    const Layout& layout = singleRace ? kRaceLayout : kPracticeLayout;

    backdrop(kVeil);
    place<RaceOverScene>({{&RaceOverScene::bg1, {"images/bg1.png", 200, 120, layout.bg1X, 150}},
                          {&RaceOverScene::bg2, {"images/bg2.png", 200, 120, layout.bg2X, 150}}});
    times = text({.text = timesText(),
                  .x = layout.timesX,
                  .y = kTimesY,
                  .size = kTimesSize,
                  .boxWidth = kTimesBoxWidth,
                  .boxHeight = kTimesBoxHeight});
    startMusic(soundOn);
    place<RaceOverScene>({{&RaceOverScene::title, {layout.title, 240, 45, 130, 70}}});
    coinPanel(balance);
    // Only four cups are drawn: a place the race cannot give shows the nearest.
    const std::string cupImage =
        "images/cup" + std::to_string(std::clamp(position, 1, kCups)) + ".png";
    place<RaceOverScene>(
        {{&RaceOverScene::cup, {cupImage.c_str(), 80, 80, 80, 150, layout.cupAlpha}}});
    rewardLines();
    place<RaceOverScene>(
        {{&RaceOverScene::raceAgain, {"images/butraceagain.png", 200, 40, layout.raceAgainX, 235}},
         {&RaceOverScene::menu, {"images/butmenu.png", 200, 40, layout.menuX, 235}}});
    if (game.g.WriteFile && laps == kUploadLaps && game.g.FinalTime < uploaded) uploadOffer();
    game.profile().save();

    if (singleRace)
        attach<RaceOverScene>({{&RaceOverScene::raceAgain, &RaceOverScene::onRaceAgain}});
    attach<RaceOverScene>({{&RaceOverScene::menu, &RaceOverScene::onMenu}});
    setBack([this] { onMenu(); });
    counting = onEnterFrame([this] { countUp(); });
}

// Stores what the race improved; the values it replaces are kept for the times text.
void RaceOverScene::updateRecords() {
    auto& g = game.g;
    auto& profile = game.profile();
    const std::string lapKey = "FastestLap" + std::to_string(track);
    oldLap = number(lapKey, NoLapTime);
    if (g.BestLap < oldLap) {
        newLap = true;
        g.NewFastestLap = true;
        profile.set(lapKey, g.BestLap);
    }
    if (auto bestKey = timeKey("MyTimes", laps, track)) {
        oldBest = number(*bestKey, NoRaceTime);
        uploaded = number(*timeKey("OnlineTimes", laps, track), NoRaceTime);
        if (g.FinalTime < oldBest) {
            newRecord = g.NewRecord = true;
            profile.set(*bestKey, g.FinalTime);
        }
    }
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

// The coins are stored before the count-up shows them, so leaving early keeps them.
void RaceOverScene::payReward() {
    reward = {.prize = static_cast<double>(PositionPrize(position, track)),
              .laps = lapBonus(laps),
              .record = newRecord ? kRecordBonus : 0,
              .bestLap = newLap ? kBestLapBonus : 0};
    tally = {
        .total = reward.total(), .remaining = reward.total(), .shown = balance, .balance = balance};
    if (!singleRace) return;
    tally.balance = balance + reward.total();
    game.profile().set("Coins", tally.balance);
}

// One line per part of the reward, without gaps for the bonuses the race did not earn. In a
// single race they slide in one after another and the total's arrival starts the count-up;
// after practice they stay hidden.
void RaceOverScene::rewardLines() {
    struct Line {
        std::string text;
        double size = kLineSize;
    };
    std::vector<Line> lines = {{placeWord(position) + " Position: " + numText(reward.prize)}};
    if (reward.laps > 0) lines.push_back({numText(laps) + " Lap Bonus: " + numText(reward.laps)});
    if (reward.record > 0) lines.push_back({"New Record Time Bonus: " + numText(reward.record)});
    if (reward.bestLap > 0) lines.push_back({"New Best Lap Bonus: " + numText(reward.bestLap)});
    lines.push_back({"Total: " + numText(reward.total()), kTotalSize});

    for (size_t i = 0; i < lines.size(); ++i) {
        const double row = static_cast<double>(i);
        platform::Obj line = text({.text = lines[i].text,
                                   .x = kLineX,
                                   .y = kLineTop + kLineGap * row,
                                   .size = lines[i].size});
        line->alpha = 0;
        tally.totalLine = line;
        if (!singleRace) continue;
        std::function<void()> arrived;
        if (i + 1 == lines.size()) arrived = [this] { tally.state = RewardTally::State::Counting; };
        tween(line, {.time = kLineSlideMs,
                     .delay = kFirstLineMs + kLineStaggerMs * row,
                     .x = kLineX + kLineSlide,
                     .alpha = 1,
                     .easing = platform::Easing::InOutExpo,
                     .onComplete = std::move(arrived)});
    }
}

void RaceOverScene::uploadOffer() {
    uploadCover =
        rect({.x = 240, .y = 362, .width = 480, .height = 200, .fill = {0, 0, 0}, .alpha = 0.9});
    uploadText = text({.text = kUploadOffer, .x = 130, .y = 290, .size = 11, .boxWidth = 200});
    place<RaceOverScene>({{&RaceOverScene::upload, {"images/butupload.png", 200, 40, 355, 290}}});
    attach<RaceOverScene>({{&RaceOverScene::upload, &RaceOverScene::onUpload}});
}

// The per-frame action: one step of the count-up while the tally counts.
void RaceOverScene::countUp() {
    if (tally.state != RewardTally::State::Counting) return;
    if (tally.remaining > 0) {
        if (tally.remaining == tally.total && soundOn)
            play(game.sounds.BeepSound, {.channel = kBeepChannel, .fadeInMs = kBeepFadeInMs});
        tally.remaining -= kCountStep;
        tally.shown += kCountStep;
        coins.show(tally.shown);
        d().setText(tally.totalLine, "Total: " + numText(tally.remaining));
        return;
    }
    if (soundOn) game.pf.audio->stop(kBeepChannel);
    d().setText(tally.totalLine, "Total: " + numText(tally.total));
    coins.show(tally.balance);
    tally.state = RewardTally::State::Done;
}

std::string RaceOverScene::timesText() const {
    const auto& g = game.g;
    std::string s = newRecord ? "New Best Time: " + minutesSeconds(g.FinalTime)
                              : "Your Time: " + minutesSeconds(g.FinalTime) +
                                    "\nBest Time: " + minutesSeconds(oldBest);
    s += newLap ? "\nNew Best Lap: " + minutesSeconds(g.BestLap)
                : "\nYour Best Lap: " + minutesSeconds(g.BestLap) +
                      "\nAlltime Best Lap: " + minutesSeconds(oldLap);
    return s;
}

void RaceOverScene::leave(const char* scene, bool stopBeep) {
    timeline().removeEnterFrame(counting);
    if (stopBeep && soundOn) game.pf.audio->stop(kBeepChannel);
    go(scene);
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
