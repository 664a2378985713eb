// The scene "menu", the game's home screen: the main buttons and icons slide in, two panels
// (single-player: race and practice; settings: sound and vibration) slide over the main
// buttons, and the back key asks whether to leave the game.
//
// At most one panel is open at a time: the controls that open them take no taps while one is.
// The menu music starts at every build while sound is on and plays on when the menu is left.
#pragma once

#include <optional>
#include <vector>

#include "frontend/kit/screen.h"

namespace brimble::frontend {

class MenuScene : public kit::Screen {
  public:
    using Screen::Screen;

    // The taps of the five main controls: single-player, online, shop, settings, information.
    void AddMenuListeners();
    void RemoveMenuListeners();

  private:
    using Obj = platform::Obj;

    // An object that a panel moves, and the x (pushed aside) or y (raised) at which it stands
    // while no panel is open.
    struct Spot {
        Obj obj;
        double rest;
    };

    void create() override;
    void slideIn();
    void slidePanel(const std::vector<Spot>& panel, bool open);
    void slide(Obj obj, std::optional<double> x, std::optional<double> y);

    void openSinglePlayer();
    void openSettings();
    void closePanel();
    void onRace();
    void onPractice();
    void onOnline();
    void onShop();
    void onInfo();
    void onMore();
    void onRate();
    void onLeaderboards();
    void onSound();
    void onVibration();
    void askExit();

    Obj title, singleButton, onlineButton, shopButton, settingsIcon, infoIcon, moreIcon, rateIcon,
        statsIcon, coinPicture, soundOn, soundOff, vibeOn, vibeOff, practiceButton, raceButton,
        panelBack;

    // Read at build and kept for the screen's life; the toggles change and store the flags.
    bool sound_ = true, vibration_ = true;
    double userId_ = 0;

    bool singleOpen_ = false, settingsOpen_ = false;
    std::vector<Spot> pushedAside_, singlePanel_, settingsPanel_;
};

}  // namespace brimble::frontend
