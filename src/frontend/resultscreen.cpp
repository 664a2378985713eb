/*
 * Turns a finished race into stored records, coins and an animated result screen for the scenes
 * derived from it. The steps build on each other: keepRecords sets the flags that reward reads,
 * payReward stores the coins and fills the tally, and showResult draws from both. From then on
 * countUp runs every frame but waits until the total line has slid in. leave undoes the frame
 * action, so scenes should go through it.
 */
#include "frontend/resultscreen.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "frontend/records.h"
#include "shell/helpers.h"

namespace brimble::frontend {

namespace {

using shell::numText;

constexpr double kVeil = 0.5;

constexpr const char* kPlaceWord[] = {"1st", "2nd", "3rd", "4th"};
constexpr int kCups = 4;
constexpr double kRecordBonus = 250;
constexpr double kBestLapBonus = 250;

// The reward lines and their slide in.
constexpr double kLineX = 400, kLineSlide = -50;
constexpr double kLineTop = 120, kLineGap = 15;
constexpr double kLineSize = 11, kTotalSize = 13;
constexpr double kFirstLineMs = 500, kLineStaggerMs = 500, kLineSlideMs = 1000;

// The count-up. Every amount is a multiple of 50, so 25 a frame ends on 0.
constexpr double kCountStep = 25;  // coins a frame
// The beep is stopped by channel number, in countUp at the end of the count and in leave when the
// player goes early.
constexpr int kBeepChannel = 4;
constexpr double kBeepFadeInMs = 100;

// The times text.
constexpr double kTimesY = 160, kTimesSize = 8, kTimesBoxWidth = 120, kTimesBoxHeight = 60;

}  // namespace

const ResultScreen::Layout ResultScreen::kRaceLayout = {
    "images/titleresult.png", 350, 130, 180, 355, 125, 1};

std::string placeWord(int position) {
    if (position >= 1 && position <= 4) return kPlaceWord[position - 1];
    // Positions outside the table still get a word: 5 gives "5th".
    return numText(position) + "th";
}

// The values the race replaces are kept for the times text, the uploaded time for the
// upload's test.
void ResultScreen::keepRecords(double lapCount) {
    auto& g = game.g;
    auto& profile = game.profile();
    laps = lapCount;
    track = static_cast<int>(number("CurrentTrack", 1));
    position = static_cast<int>(g.FinalPosition);
    soundOn = flag("SoundOn", true);
    balance = number("Coins");

    const std::string lapKey = "FastestLap" + std::to_string(track);
    oldLap = number(lapKey, NoLapTime);
    // The comparison is strict, so equalling the old lap is no record and earns no bonus. oldLap
    // keeps the value from before the overwrite.
    if (g.BestLap < oldLap) {
        newLap = true;
        g.NewFastestLap = true;
        profile.set(lapKey, g.BestLap);
    }
    // Lap counts other than 3, 5 and 7 have no key, so no best time is read or stored and
    // newRecord is left as it was.
    if (auto bestKey = timeKey("MyTimes", laps, track)) {
        oldBest = number(*bestKey, NoRaceTime);
        // The key can be dereferenced unchecked: it depends on the same laps that just gave
        // bestKey a value.
        uploaded = number(*timeKey("OnlineTimes", laps, track), NoRaceTime);
        if (g.FinalTime < oldBest) {
            newRecord = g.NewRecord = true;
            profile.set(*bestKey, g.FinalTime);
        }
    }
}

// Only meaningful after keepRecords, which decides newRecord and newLap.
Reward ResultScreen::reward(double prize, double lapBonus) const {
    return {.prize = prize,
            .laps = lapBonus,
            .record = newRecord ? kRecordBonus : 0,
            .bestLap = newLap ? kBestLapBonus : 0};
}

// The coins are stored before the count-up shows them, so leaving early keeps them.
void ResultScreen::payReward(const Reward& reward, bool paid) {
    reward_ = reward;
    paid_ = paid;
    const double total = reward.total();
    // The tally starts at the old balance and ends at the new one: with 1200 coins and a reward of
    // 1150, shown starts at 1200 and tally_.balance becomes 2350. The member balance stays at
    // 1200, which is what showResult puts on the coin panel first.
    tally_ = {.total = total, .remaining = total, .shown = balance, .balance = balance};
    if (!paid) return;
    tally_.balance = balance + total;
    game.profile().set("Coins", tally_.balance);
}

void ResultScreen::showResult(const Layout& layout) {
    backdrop(kVeil);
    place<ResultScreen>({{&ResultScreen::bg1, {"images/bg1.png", 200, 120, layout.bg1X, 150}},
                         {&ResultScreen::bg2, {"images/bg2.png", 200, 120, layout.bg2X, 150}}});
    times = text({.text = timesText(),
                  .x = layout.timesX,
                  .y = kTimesY,
                  .size = kTimesSize,
                  .boxWidth = kTimesBoxWidth,
                  .boxHeight = kTimesBoxHeight});
    startMusic(soundOn);
    place<ResultScreen>({{&ResultScreen::title, {layout.title, 240, 45, 130, 70}}});
    coinPanel(balance);
    // Only four cups are drawn: a place the race cannot give shows the nearest.
    const std::string cupImage =
        "images/cup" + std::to_string(std::clamp(position, 1, kCups)) + ".png";
    place<ResultScreen>(
        {{&ResultScreen::cup, {cupImage.c_str(), 80, 80, 80, 150, layout.cupAlpha}}});
    rewardLines();
    place<ResultScreen>(
        {{&ResultScreen::raceAgain, {"images/butraceagain.png", 200, 40, layout.raceAgainX, 235}},
         {&ResultScreen::menu, {"images/butmenu.png", 200, 40, layout.menuX, 235}}});
    counting_ = onEnterFrame([this] { countUp(); });
}

// One line per part of the reward, without gaps for the bonuses the race did not earn. A paid
// reward's lines slide in one after another and the total's arrival starts the count-up; an
// unpaid one's stay hidden.
void ResultScreen::rewardLines() {
    struct Line {
        std::string text;
        double size = kLineSize;
    };
    const Reward& r = reward_;
    std::vector<Line> lines = {{placeWord(position) + " Position: " + numText(r.prize)}};
    if (r.laps > 0) lines.push_back({numText(laps) + " Lap Bonus: " + numText(r.laps)});
    if (r.record > 0) lines.push_back({"New Record Time Bonus: " + numText(r.record)});
    if (r.bestLap > 0) lines.push_back({"New Best Lap Bonus: " + numText(r.bestLap)});
    lines.push_back({"Total: " + numText(r.total()), kTotalSize});

    for (size_t i = 0; i < lines.size(); ++i) {
        const double row = static_cast<double>(i);
        platform::Obj line = text({.text = lines[i].text,
                                   .x = kLineX,
                                   .y = kLineTop + kLineGap * row,
                                   .size = lines[i].size});
        line->alpha = 0;
        // Overwritten on each pass, so after the loop it holds the last line, the total. It stands
        // before the paid_ test so that it is set for unpaid results too.
        tally_.totalLine = line;
        if (!paid_) continue;
        std::function<void()> arrived;
        // Only the last line carries the callback. With five lines, the total waits 500 + 4 * 500
        // = 2500 ms, slides for 1000 ms and starts the count at 3500 ms.
        if (i + 1 == lines.size())
            arrived = [this] { tally_.state = RewardTally::State::Counting; };
        tween(line, {.time = kLineSlideMs,
                     .delay = kFirstLineMs + kLineStaggerMs * row,
                     .x = kLineX + kLineSlide,
                     .alpha = 1,
                     .easing = platform::Easing::InOutExpo,
                     .onComplete = std::move(arrived)});
    }
}

// The per-frame action: one step of the count-up while the tally counts.
void ResultScreen::countUp() {
    RewardTally& t = tally_;
    if (t.state != RewardTally::State::Counting) return;
    if (t.remaining > 0) {
        // remaining equals total only on the first counting frame, so the beep starts once.
        if (t.remaining == t.total && soundOn)
            play(game.sounds.BeepSound, {.channel = kBeepChannel, .fadeInMs = kBeepFadeInMs});
        t.remaining -= kCountStep;
        t.shown += kCountStep;
        coins.show(t.shown);
        d().setText(t.totalLine, "Total: " + numText(t.remaining));
        return;
    }
    // Reached on the frame after remaining hits 0: a total of 750 takes 30 counting frames and
    // ends on the 31st. A total of 0 comes here at once. The line, counted down to 0, gets its
    // full amount back.
    if (soundOn) game.pf.audio->stop(kBeepChannel);
    d().setText(t.totalLine, "Total: " + numText(t.total));
    coins.show(t.balance);
    t.state = RewardTally::State::Done;
}

std::string ResultScreen::timesText() const {
    const auto& g = game.g;
    // The old values appear only where they still stand; a beaten one is replaced by the "New"
    // line.
    std::string s = newRecord ? "New Best Time: " + minutesSeconds(g.FinalTime)
                              : "Your Time: " + minutesSeconds(g.FinalTime) +
                                    "\nBest Time: " + minutesSeconds(oldBest);
    s += newLap ? "\nNew Best Lap: " + minutesSeconds(g.BestLap)
                : "\nYour Best Lap: " + minutesSeconds(g.BestLap) +
                      "\nAlltime Best Lap: " + minutesSeconds(oldLap);
    return s;
}

void ResultScreen::leave(const char* scene, bool stopBeep) {
    timeline().removeEnterFrame(counting_);
    // Once the frame action is gone, countUp can no longer silence the beep, so leaving in
    // mid-count has to do it here unless the caller wants it to play out.
    if (stopBeep && soundOn) game.pf.audio->stop(kBeepChannel);
    go(scene);
}

}  // namespace brimble::frontend
