// The screens after an upload screen: "uploadcomplete" (the race was taken; the mail button
// offers the ChallengeMail), "uploaderror" (it was not; try again builds the upload screen
// anew), "300rule" (the race was too long to be sent), and their twins of the single-player
// flow. All share one layout on the menu background; each waits for a tap or the back key,
// which does what the menu button does.
#pragma once

#include <string>

#include "frontend/kit/screen.h"
#include "online/upload.h"

namespace brimble::online {

enum class UploadEnd { Complete, Error, Notice };

class UploadResultScene : public frontend::kit::Screen {
  public:
    UploadResultScene(shell::Game& game, UploadEnd end, const UploadFlow& flow)
        : Screen(game), end_(end), flow_(flow) {}

  private:
    void create() override;
    void onMail();
    void onTryAgain();
    void onMenu();

    UploadEnd end_;
    const UploadFlow& flow_;
    std::string userName;  // as the mail names it: read when the screen is built
};

}  // namespace brimble::online
