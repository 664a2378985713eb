// The upload screens "upload" (the online flow: a created race, or the retry of a challenge's
// upload) and "upload2" (the single-player flow, after the results screen's offer). Once built
// each goes one of three ways: a race over 300 seconds shows the notice screen, a player
// without an account goes to the sign-up, anyone else sends the race and waits for the end of
// the upload, which alone leaves the screen (the back key does nothing here).
//
// UploadFlow is the table of what the two flows do differently, shared with their result
// screens.
#pragma once


#include "frontend/kit/screen.h"

namespace brimble::online {

struct UploadFlow {
    const char* lapsKey;    // the lap count sent, and whose best time is stored
    bool keepsCreatedBest;  // a created race's time counts as a best time before it is sent
    bool challengeSide;     // the start side follows the challenge's grid, else always 1
    const char* upload;     // the flow's upload screen, which a retry builds again
    const char* notice;     // a race over 300 seconds
    const char* signup;     // a player without an account
    const char* complete;   // the server took the race
    const char* error;      // it did not
    const char* home;       // where the result screens' menu button and back key lead
    bool completeMusic;     // the complete screen starts the menu music
};

inline constexpr UploadFlow kOnlineUpload = {.lapsKey = "NumLapsMulti",
                                             .keepsCreatedBest = true,
                                             .challengeSide = true,
                                             .upload = scene::upload,
                                             .notice = scene::rule300,
                                             .signup = scene::signup,
                                             .complete = scene::uploadcomplete,
                                             .error = scene::uploaderror,
                                             .home = scene::multi,
                                             .completeMusic = true};
inline constexpr UploadFlow kSingleUpload = {.lapsKey = "NumLaps",
                                             .keepsCreatedBest = false,
                                             .challengeSide = false,
                                             .upload = scene::upload2,
                                             .notice = scene::rule300_2,
                                             .signup = scene::signup2,
                                             .complete = scene::uploadcomplete2,
                                             .error = scene::uploaderror2,
                                             .home = scene::menu,
                                             .completeMusic = false};

class UploadScene : public frontend::kit::Screen {
  public:
    UploadScene(shell::Game& game, const UploadFlow& flow) : Screen(game), flow_(flow) {}

  private:
    void create() override;
    void keepCreatedBest();
    void send(double startSide);

    const UploadFlow& flow_;
    double laps = 0, track = 0, time = 0;
    platform::Obj uploading;
};

}  // namespace brimble::online
