/*
 * Carries a finished race from the documents folder to the server and keeps what follows from it.
 * A screen collects the fields with raceFields, hands them to uploadBinary with a callback, and in
 * that callback calls storeUploadedTime if the upload succeeded. The fields come from the profile
 * and the game's globals at the moment of the call, so they must be gathered before either
 * changes.
 */
#include "online/uploadrace.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <utility>

#include "frontend/records.h"
#include "online/protocol.h"
#include "platform/base64.h"
#include "shell/helpers.h"

namespace brimble::online {

namespace {

constexpr const char* kChallengeSubject = "Hey, I Challenge you on Brimble!";
constexpr const char* kChallengeOpening =
    "I've uploaded a race on 'Brimble'. \nThink you can beat me? Simply search for my Username (";
constexpr const char* kChallengeClosing =
    ") when searching for races in online mode. \nDon't have the 'Brimble' game? download it "
    "now for IOS or Android ";

constexpr double kSideOfOpponent = 1;  // the opponent's race was recorded from side 1...
constexpr double kOtherSide = 2;       // ...so the player drove from side 2

std::optional<std::string> readWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Reaching the end of the file does not set bad(), so only a read error is refused; an empty
    // file gives an empty string and is still posted.
    if (in.bad()) return std::nullopt;
    return bytes;
}

std::string uploadBody(const std::string& file, const std::string& bytes, const RaceFields& f) {
    return formBody({{"image_file", platform::base64(bytes)},
                     {"image_filename", file},
                     {"game", "Race"},
                     {"userid", f.userId},
                     {"track", f.track},
                     {"numlaps", f.laps},
                     {"kart", f.kart},
                     {"timer", f.timer},
                     {"startside", f.startSide},
                     {"carcolor", f.carColor}});
}

}  // namespace

RaceFields raceFields(shell::Game& game, double laps, double startSide) {
    // The kart is read first because its number completes the paint key: kart 3 looks up
    // "PaintJob3".
    const double kart = game.profileNumber("CurrentKart", 1);
    return {.userId = game.profileNumber("UserID"),
            .track = game.profileNumber("CurrentTrack", 1),
            .laps = laps,
            .kart = kart,
            .timer = game.g.FinalTime,
            .startSide = startSide,
            .carColor = game.profileNumber("PaintJob" + shell::numText(kart), 1)};
}

double challengeStartSide(shell::Game& game) {
    const bool fromSideOne = game.g.SideID.toNumber() == kSideOfOpponent;
    return game.playMode() == shell::OnlineChallenge && fromSideOne ? kOtherSide : kFirstSide;
}

void uploadBinary(shell::Game& game, const std::string& file, const std::string& url,
                  const RaceFields& fields, UploadDone done) {
    auto& device = game.pf.device;
    // Both outcomes end here, so the idle timer is switched back on whether the file was
    // unreadable, the server refused or the upload succeeded. It happens before done runs, and
    // done may be empty.
    auto end = [&device, done = std::move(done)](bool uploaded) {
        device.setIdleTimer(true);
        if (done) done(uploaded);
    };
    device.setIdleTimer(false);
    auto bytes = readWhole(device.documents() / file);
    if (!bytes) {
        // Deferred, not called directly, because callers still have work to do:
        // RaceOver2Scene::create sets its back key and saves the profile after startUpload
        // returns.
        game.pf.timeline.after(0, [end] { end(false); });
        return;
    }
    game.pf.http.post(url, uploadBody(file, *bytes, fields),
                      [end](const platform::HttpResponse& reply) { end(answered(reply)); });
}

void storeUploadedTime(shell::Game& game, double laps, double track, double time) {
    auto key = frontend::timeKey("OnlineTimes", laps, static_cast<int>(track));
    // A lap count without a slot has no key, so nothing is set or saved.
    if (!key) return;
    auto& profile = game.profile();
    // Replaces the stored time without comparing the two; RaceOver2Scene makes that comparison
    // before it sends.
    profile.set(*key, time);
    profile.save();
}

void offerChallengeMail(shell::Game& game, const std::string& userName) {
    game.pf.device.composeMail(
        kChallengeSubject, kChallengeOpening + userName + kChallengeClosing + game.settings.WebUrl);
}

}  // namespace brimble::online
