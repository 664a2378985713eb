// The online account: the hub "multi" and the three account screens. The sign-up screens
// "signup" and "signup2" create an account on the game server as they open, store it at once
// (UserID, UserName) and then offer to change its name; "update" changes the name of the
// account the profile holds. An accepted name is stored and leads on; a refused or failed one
// keeps the screen as it was, the typed text included.
//
// The three are one screen with a table of differences: whether it signs up on entry, where an
// accepted name leads, and where back leads. The name field is a native control outside the
// screen's group, so every way out removes it before the scene changes, and a reply that comes
// once the screen is on its way out is ignored.
#pragma once

#include <string>

#include "frontend/kit/screen.h"
#include "platform/http.h"
#include "shell/game.h"

namespace brimble::online {

// Registers the scenes of this part of online play with the scene manager.
void registerAccountScenes(shell::Game& game);

// The account's user name as the profile holds it ("" when there is none).
std::string storedUserName(shell::Game& game);

struct AccountDef {
    bool signsUp;          // sends signup.php on entry; the name is offered once it answers
    const char* accepted;  // where an accepted name leads
    const char* back;      // where the back button and the back key lead
};

class AccountScene : public frontend::kit::Screen {
  public:
    AccountScene(shell::Game& game, AccountDef def) : Screen(game), def_(def) {}

  private:
    using Obj = platform::Obj;

    void create() override;
    void signUp();
    void onAccount(const platform::HttpResponse& reply);
    void offerName(const std::string& name);
    void onUpdate();
    void onNameReply(const platform::HttpResponse& reply);
    void acceptName();

    AccountDef def_;
    double userId_ = 0;
    platform::FieldId field_ = 0;
    std::string sentName_;  // the cleaned name of the last update tap: the one stored on "0"
    Obj updateButton;
};

}  // namespace brimble::online
