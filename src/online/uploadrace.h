// Sending a recorded race to the game server, shared by the upload screens and the online
// result screen: uploadBinary reads the race file, encodes it in Base64 and posts it with the
// race's fields to create.php; the ChallengeMail is what a player sends a friend after an
// upload.
//
// Rules every caller keeps:
// - An upload counts only when the server answered it with a 2xx status over a working
//   transport; a refusal (an unknown account, too many uploads, a bad race) is a failed upload
//   like a lost connection, and a failed upload stores nothing.
// - The request belongs to the process, not to the screen: its end always comes, on a later
//   frame, also after the screen has gone, so what the end does beyond the profile must check
//   that its screen still exists.
// - The device's idle timer is off from the call until the end.
#pragma once

#include <functional>
#include <string>

#include "shell/game.h"

namespace brimble::online {

// The file a recorded race leaves in the documents folder.
inline constexpr const char* kRaceFile = "data.txt";

// The grid side of a race driven without an opponent's race to follow.
inline constexpr double kFirstSide = 1;

// The fields sent beside the race file.
struct RaceFields {
    double userId = 0;
    double track = 1;
    double laps = 5;
    double kart = 1;
    double timer = 0;  // the race time in seconds, one decimal
    double startSide = kFirstSide;
    double carColor = 1;  // the paint job of the kart
};

// The race just driven: the account, the track, the kart and its paint job as the profile
// holds them now, FinalTime, and the lap count and start side the screen sends.
RaceFields raceFields(shell::Game& game, double laps, double startSide);

// The grid side the player drove from: 2 after an online challenge of a race recorded from
// side 1 (the player then started from the other slot), 1 otherwise.
double challengeStartSide(shell::Game& game);

// true: the server took the race.
using UploadDone = std::function<void(bool uploaded)>;

// Posts the documents folder's `file` to `url` (create.php) with the fields and returns at
// once. A file that cannot be read sends nothing and ends as a failed upload on the next frame,
// after the caller has finished what it is doing.
void uploadBinary(shell::Game& game, const std::string& file, const std::string& url,
                  const RaceFields& fields, UploadDone done);

// After an upload: its time becomes the one the next race of the track and lap count must beat
// to be offered for upload (the OnlineTimes key of the lap count's slot), saved at once.
void storeUploadedTime(shell::Game& game, double laps, double track, double time);

// Opens the mail composer with the challenge to race the player's uploaded races.
void offerChallengeMail(shell::Game& game, const std::string& userName);

}  // namespace brimble::online
