#include "online/upload.h"

#include <string>

#include "frontend/records.h"
#include "online/protocol.h"
#include "online/uploadrace.h"

namespace brimble::online {

namespace {
constexpr double kVeil = 0.5;
constexpr double kLongestRace = 300;  // seconds: a longer race is never sent
constexpr double kPauseMs = 500;      // before the notice or the sign-up
}  // namespace

void UploadScene::create() {
    setBack([] {});
    laps = number(flow_.lapsKey, 5);
    track = number("CurrentTrack", 1);
    time = game.g.FinalTime;
    const double userId = number("UserID");
    // Before the time test: a created race too long to be sent still counts as a best time.
    if (flow_.keepsCreatedBest && game.playMode() == shell::OnlineCreate) keepCreatedBest();

    backdrop(kVeil);
    if (time > kLongestRace) {
        after(kPauseMs, [this] { go(flow_.notice); });
        return;
    }
    place<UploadScene>({{&UploadScene::uploading, {"images/uploading.png", 200, 60, 240, 260}}});
    const double side = flow_.challengeSide ? challengeStartSide(game) : kFirstSide;
    if (userId == 0) {
        // The sign-up leads to the online hub, so this race is not sent.
        after(kPauseMs, [this] { go(flow_.signup); });
        return;
    }
    send(side);
}

void UploadScene::keepCreatedBest() {
    auto key = frontend::timeKey("MyTimes", laps, static_cast<int>(track));
    if (key && time < number(*key, frontend::NoRaceTime)) store(*key, time);
}

void UploadScene::send(double startSide) {
    shell::Game& g = game;
    g.pf.device.setActivityIndicator(true);
    std::weak_ptr<bool> alive = lifetime();
    const UploadFlow* flow = &flow_;
    uploadBinary(g, kRaceFile, endpoint(g.settings, kCreate), raceFields(g, laps, startSide),
                 [&g, alive, flow, laps = laps, track = track, time = time](bool uploaded) {
                     g.pf.device.setActivityIndicator(false);
                     if (uploaded) storeUploadedTime(g, laps, track, time);
                     if (!alive.expired()) g.gotoScene(uploaded ? flow->complete : flow->error);
                 });
}

}  // namespace brimble::online
