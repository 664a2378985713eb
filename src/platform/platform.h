// The platform: every service the game asks of "the device", and the frame loop that drives
// them in one fixed order:
//   input events queued since the last frame; timers due; tweens; per-frame listeners in the
//   order attached; physics; HTTP completions; game-service answers; scene transition; (then the
//   backend draws).
// Both backends run the same frames; the desktop one paces them at 30 a second and draws to a
// window, the headless one runs them as fast as asked and draws only for screenshots.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/audio.h"
#include "platform/device.h"
#include "platform/display.h"
#include "platform/fonts.h"
#include "platform/gameservice.h"
#include "platform/http.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/savebox.h"
#include "platform/scenes.h"
#include "platform/textfield.h"
#include "platform/timeline.h"
#include "platform/webpopup.h"

namespace brimble::platform {

struct PlatformConfig {
    bool headless = true;
    std::filesystem::path dataDir;   // save boxes and the documents folder
    std::filesystem::path assetDir;  // images/ and the sounds
    std::optional<uint64_t> seed;    // fixes the clock the game seeds its generator from
};

// The data folder when none is given: $XDG_DATA_HOME/brimble, else ~/.local/share/brimble.
std::filesystem::path defaultDataDir();
// The asset folder when none is given: "assets" beside the executable, else the installed
// <prefix>/share/brimble, else (a program in the build tree) the build's.
std::filesystem::path defaultAssetDir();

class Platform {
  public:
    explicit Platform(PlatformConfig config);
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    const PlatformConfig& config() const { return config_; }

    Display display;
    Fonts fonts;
    Timeline timeline;
    Input input;
    Physics physics;
    Scenes scenes;
    SaveStore saves;
    std::unique_ptr<Audio> audio;
    Random random;

  private:
    Obj overlay_;  // above the game's root: alerts and the activity indicator

  public:
    Http http;
    TextFields fields;  // between the game's root and the alerts
    WebPopups web;      // above the text fields, under the alerts
    Alerts alerts;
    Device device;
    // The game installs it; while its screen shows it takes the touches and keys as an alert.
    std::unique_ptr<GameService> gameService;

    // The game's root group (scenes live in it); drawn under the overlay.
    Obj root() const { return root_; }
    void setRoot(Obj root);
    Obj overlay() const { return overlay_; }
    // The game service's screen: above the text fields, under the alerts.
    Obj gameServiceLayer() const { return gameServiceLayer_; }

    // One frame of the fixed order, without drawing.
    void frame();

  private:
    Handle touchRoot() const;

    PlatformConfig config_;
    Obj root_, gameServiceLayer_;
    std::set<std::string> swallowed_;
};

}  // namespace brimble::platform
