// The game service: leaderboards of the game's tracks kept by "the platform". Five operations,
// each answered asynchronously on the game's thread at a later frame, never within the call.
//
// The desktop has no phone game service, so the platform's own is local: boards named by the
// game's ids, kept in leaderboards.json in the data folder with the save box's rules (written
// atomically, an unreadable file kept aside), each keeping the local player's best (lowest)
// score; sign-in always answers; the local player is the system user. showLeaderboards() draws
// the service's own screen above every scene, under the alerts, until the back key (Esc) or
// its close button closes it; while it shows, the platform gives it every touch and key.
//
// Answers belong to nobody: they may arrive after the screen that asked has gone, so what
// they do must touch only process-wide state.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display.h"

namespace brimble::platform {

struct GamePlayer {
    std::string alias;  // the name the service knows the player by
};

// One board as the service's screen lists it.
struct BoardLine {
    std::string id;     // the board id
    std::string title;  // what the screen calls it ("Track 1")
};

class GameService {
  public:
    virtual ~GameService() = default;
    virtual void init(std::function<void(bool isError)> done) = 0;
    // Marked as started by the user; one answer whatever the outcome.
    virtual void login(std::function<void()> done) = 0;
    // An answer with the player's data, or without it (nullopt).
    virtual void loadLocalPlayer(std::function<void(std::optional<GamePlayer>)> done) = 0;
    virtual void submitScore(const std::string& board, long long score,
                             std::function<void()> done) = 0;
    // Shows the service's screen of every board over the game.
    virtual void showLeaderboards() = 0;
    virtual bool showing() const = 0;
    // The back key while the screen shows.
    virtual void closeLeaderboards() {}
    // Where touches may land while the screen shows.
    virtual Handle touchRoot() const { return {}; }
    // Once a frame: delivers the answers due.
    virtual void step() = 0;
};

// Answers held back for a later frame: a step delivers what had been asked by the end of the
// step before it, so no answer comes within the call, nor within the frame, that asked.
class LaterAnswers {
  public:
    void add(std::function<void()> answer) { asked_.push_back(std::move(answer)); }
    void step();

  private:
    std::vector<std::function<void()>> asked_, due_;
};

struct LocalGameServiceConfig {
    std::filesystem::path file;     // <data folder>/leaderboards.json
    std::vector<BoardLine> boards;  // in the order the screen lists them
    std::string playerName;         // empty: the system user's name
};

// The desktop's local service, drawing its screen into `layer` (the overlay above scenes).
std::unique_ptr<GameService> makeLocalGameService(Display& display, Obj layer,
                                                  LocalGameServiceConfig config);

// Tests: a stand-in that answers as told and records what it was asked.
struct GameServiceScript {
    bool initError = false;
    bool loginFails = false;  // the answer still comes, and no player loads after it
    bool noPlayer = false;    // loadLocalPlayer answers without data
};
class ScriptedGameService : public GameService {
  public:
    explicit ScriptedGameService(GameServiceScript script = {}) : script(script) {}
    void init(std::function<void(bool)> done) override;
    void login(std::function<void()> done) override;
    void loadLocalPlayer(std::function<void(std::optional<GamePlayer>)> done) override;
    void submitScore(const std::string& board, long long score,
                     std::function<void()> done) override;
    void showLeaderboards() override { ++shown; }
    bool showing() const override { return false; }
    void step() override;

    GameServiceScript script;
    std::vector<std::string> calls;  // "init", "login", "loadLocalPlayer", "submit <board> <score>"
    int shown = 0;

  private:
    LaterAnswers answers_;
};

}  // namespace brimble::platform
