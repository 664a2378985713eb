// The Game context handed to every scene: the platform services, the player profile (box
// "scores"), the process-wide globals with the game's own names, the loaded sounds and the
// settings. There are no mutable globals: a test builds as many games as it likes.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace brimble::shell {

using platform::Obj;
using platform::Value;

// The play mode of the race being set up: the value of the profile's Session.
enum PlayMode : int { SingleRace = 1, Practice = 2, OnlineChallenge = 3, OnlineCreate = 4 };

// The back-key hook. The action belongs to the scene that set it: when that scene is
// discarded the hook is cleared, so a screen that sets none can never run a dead screen's.
class BackFunc {
  public:
    void set(platform::Owner owner, std::function<void()> action) {
        owner_ = owner;
        action_ = std::move(action);
    }
    void clear() { set(0, nullptr); }
    explicit operator bool() const { return static_cast<bool>(action_); }
    // Runs a copy: the action usually moves to another scene, which replaces the hook.
    void operator()() const {
        if (auto action = action_) action();
    }
    void dropOwner(platform::Owner owner) {
        if (owner != 0 && owner == owner_) clear();
    }
    platform::Owner owner() const { return owner_; }

  private:
    platform::Owner owner_ = 0;
    std::function<void()> action_;
};

// Values that live for the run and pass between screens. Names are the game's own; every
// field here starts at its start-up value, and start-up sets them again in its own order.
struct Globals {
    bool GoogleInit = false;
    bool IsAndroid = true;  // the key routing and every back action hang on it
    int TrackID = 1;        // read only by the developer path recorder

    // Opponent setup: sample lists and raw path texts of the computer karts in grid slots 2-4,
    // and the sample list of a downloaded race.
    std::vector<std::string> OpGame, OpGame2, OpGame3, OpGame4;
    int OpKart2 = 2, OpKart3 = 3, OpKart4 = 4;
    std::string Path2, Path3, Path4;

    // The race result handed to the result screens.
    double FinalPosition = 4;
    double FinalTime = 300;
    double BestLap = 200;
    bool NewRecord = false;
    bool WriteFile = false;

    // Online hand-off: texts of the picked race's fields, read by their numeric value.
    Value OtherCar = 2;
    Value SideID = 1;
    std::optional<Value> DownloadRace, OtherColor;

    // Navigation.
    std::string SceneToGo = "menu";
    std::optional<std::string> GoFromShop;
    std::optional<double> PaintCar;
    std::optional<bool> NewFastestLap;
    std::optional<std::string> EventLog;

    // The back action of the screen on show: empty means "no action" (before the first
    // screen); a screen on which back must do nothing stores an action that does nothing.
    BackFunc backFunc;
};

// The nine sounds, loaded once at start-up and kept for the whole run.
struct Sounds {
    platform::Sound EngineSound, EngineStart, bgmusic, SkidSound, CrashSound, HighSound, LowSound,
        BeepSound, chachingSound;
};

// settings.json beside the save box; every key optional. No secret is built into the game.
struct Settings {
    std::string GameServerBase = "http://127.0.0.1:8080";
    std::array<std::string, 8> LeaderboardIds = {
        "brimble.track1", "brimble.track2", "brimble.track3", "brimble.track4",
        "brimble.track5", "brimble.track6", "brimble.track7", "brimble.track8"};
    std::string PackageId = "games.brimble.kart";
    std::string PackagePrefix = "games.brimble.";
    // Unset: the game server's more-games page, so it follows GameServerBase.
    std::optional<std::string> MoreGamesUrl;
    std::string SocialUrl = "https://brimble.games/social";
    std::string WebUrl = "https://brimble.games";

    std::string moreGamesUrl() const {
        return MoreGamesUrl ? *MoreGamesUrl : GameServerBase + "/apps/android.asp?game=brimble";
    }

    // Reads the file when it exists; keys it lacks keep their defaults. A file that cannot be
    // read is reported on stderr and ignored.
    static Settings load(const std::filesystem::path& file);
};

class Game {
  public:
    Game(platform::Platform& platform, Settings settings);
    // Discards the scenes first: they and their discard hooks reach into the game.
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    platform::Platform& pf;
    Settings settings;
    Globals g;
    Sounds sounds;

    // The player profile: the box "scores".
    platform::SaveBox& profile();
    // The profile value of a key read as a number. A key of the profile's number table
    // (shell/profile.h) reads as its default, or as the fallback given, when it is missing or
    // its value lies outside its range; any other key when it is missing or not numeric.
    double profileNumber(const std::string& key, std::optional<double> fallback = std::nullopt);
    bool profileBool(const std::string& key, bool fallback = false);
    // "data.txt" in the documents folder: the last race recorded whole, which the upload sends.
    std::filesystem::path raceFile() const { return pf.device.documents() / "data.txt"; }

    // The profile's Session as a play mode (a missing one is a single race).
    PlayMode playMode() {
        return static_cast<PlayMode>(static_cast<int>(profileNumber("Session", SingleRace)));
    }

    void gotoScene(const std::string& name) { pf.scenes.gotoScene(name); }
};

// A scene of the game. Its build is the scene's entry `new`: it makes the screen inside the
// group and sets game.g.backFunc before it returns.
//
// Whatever the scene hands to a service goes through these helpers, so it belongs to the scene
// and is dropped when the scene is discarded: the back action, alert completions and sound
// completions (timers, listeners and tweens already are, through Scene).
class GameScene : public platform::Scene {
  public:
    explicit GameScene(Game& game) : game(game) {}

  protected:
    void setBack(std::function<void()> action) { game.g.backFunc.set(owner(), std::move(action)); }
    void alert(platform::AlertDef def) {
        def.owner = owner();
        game.pf.alerts.show(std::move(def));
    }
    int play(platform::Sound sound, platform::PlayOptions options = {}) {
        options.owner = owner();
        return game.pf.audio->play(sound, options);
    }

    // HTTP requests whose completions belong to the scene.
    void get(const std::string& url, platform::HttpCompletion done) {
        game.pf.http.get(url, std::move(done), owner());
    }
    void post(const std::string& url, const std::string& body, platform::HttpCompletion done) {
        game.pf.http.post(url, body, std::move(done), owner());
    }
    // A text field of the scene's: removed with the scene at the latest.
    platform::FieldId textField(platform::TextFieldDef def) {
        def.owner = owner();
        return game.pf.fields.add(std::move(def));
    }
    // The web popup, closed with the scene at the latest.
    void webPopup(platform::WebPopupDef def) {
        def.owner = owner();
        game.pf.web.open(std::move(def));
    }

    Game& game;
};

}  // namespace brimble::shell
