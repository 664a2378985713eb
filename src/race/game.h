// The race scene "game" (SingleRace and Practice): the world and the grid, the driving model
// of the player's kart, the contacts that decide road, walls, gates, laps and places, the
// countdown, clocks, pause and finish, and the recording and replay of drives.
//
// The scene's state is public so that tests can pin the model; only the scene changes it.
#pragma once

#include <array>
#include <set>
#include <string>
#include <vector>

#include "platform/physics.h"
#include "race/kartstats.h"
#include "race/recording.h"
#include "race/trackworld.h"
#include "shell/game.h"

namespace brimble::race {

using platform::Obj;

constexpr double kBarY = 20;  // the centre line of the HUD's top bar
// The x of the HUD's place numbers and of the icon of the racer in each place 1 to 4.
constexpr double kPlaceX[5] = {0, 60, 80, 100, 120};

struct GridSlot {
    double x, y;
};
constexpr GridSlot kGridSlots[4] = {{1440, 1395}, {1440, 1475}, {1520, 1395}, {1520, 1475}};

// The driving state of the player's kart.
struct Driving {
    double s = 0;     // speed, world units a frame
    double M = 11.5;  // maximum speed (times 1.2 during a nitro)
    double a = 0.2;   // acceleration
    double T = 10.5;  // steering rate
    double h = 270;   // heading
    double d = 270;   // drawn angle
    int u = 0;        // steering input: +-1 just pressed, +-2 held, 0 none
    bool F = true;    // free of walls and solid opponents
    double P = 0;     // pending speed
    int R = 1;        // road fixtures under the front strip
    bool B = false;   // rear strip on a solid opponent
    double savedSpeed = 0;
    bool nitroRunning = false;
    int nitroFrame = 1;
    int nitrosFired = 0;
    int nitros = 1;  // the profile's Nitro
    double p = 1;    // engine pitch
    int g = 1;       // gear
    bool finished = false;
    bool soundOn = true, vibeOn = true;
    bool endScheduled = false;
    int startScale = 0;  // the camera group's StartScale: frames the steering has been held
};

// The two clocks: frames, tenths and seconds each.
struct FrameClock {
    int raceFrame = 0, raceTenths = 0, raceSeconds = 0;
    int lapFrame = 0, lapTenths = 0, lapSeconds = 0;
    double raceValue() const;
    double lapValue() const;
};

// The time text of a clock value: "1m 5.3s".
std::string timeText(double value);

struct Racers {
    std::array<int, 5> progress{0, 1, 1, 1, 1};  // by racer 1..4
    std::array<int, 5> place{0, 1, 2, 3, 4};
    std::array<int, 5> gateCounter{0, 9, 9, 9, 9};
    std::array<int, 5> crossings{0, 0, 0, 0, 0};  // computer karts' line crossings
    int laps = 0;
    bool finalTracking = false;
    int finalPlace = 4;
};

// The two race scenes share this one implementation: "game" (SingleRace, Practice: three
// computer karts) and "game2" (OnlineChallenge, OnlineCreate: one replayed opponent).
enum class RaceKind { Single, Online };

class RaceScene : public shell::GameScene {
  public:
    // startSlot 2 to 4 puts the player's kart on that grid slot instead (the recorder of the
    // computer karts' drives uses it); 0 keeps the race's own placement.
    RaceScene(shell::Game& game, RaceKind kind, int startSlot = 0)
        : GameScene(game), kind(kind), startSlot_(startSlot) {}
    void build(Obj group) override;
    // The grid slot (1 to 4) the player's kart starts on.
    int playerSlot() const { return startSlot_ ? startSlot_ : side ? 2 : 1; }

    // The model, in the order of a frame.
    void frameStep();
    void endGame();
    void quitToMenu();
    void pauseToggle();
    void positionRank(int k);

    const RaceKind kind;
    // What the race read at build.
    int track = 1, kart = 1, numLaps = 5, session = 1;
    int side = 0;  // online: 80 puts the player on grid slot 2 and the opponent on slot 1
    bool ghost = false;
    bool recordFlag = false;
    KartStats stats;
    std::array<int, 5> paintJobs{};  // by racer: the player's stored one, the opponents' drawn

    Driving drv;
    FrameClock clock;
    Racers racers;
    bool started = false, paused = false, done = false;
    int raceFrame = 0;  // frames the race step has run
    int engineChannel = 0;
    bool shaking = false;

    // The world.
    Obj scene, camera, shake, world, tiles, effects;
    Obj road, walls;
    std::array<Obj, 9> gates;
    Obj startLine, startSensor, target;
    Obj carVisible, car, carmain, carCounter, spark;
    std::array<Obj, 3> opponents;  // "game": grid slots 2..4; "game2": the one opponent first
    std::vector<Obj> bridges;

    // The head-up display.
    Obj topBar, nitroIndicator, nitroText, leftBut, rightBut, nitroBut;
    Obj timeText_, lastLapText, lapText, pauseIcon;
    std::array<Obj, 3> lights;
    std::array<Obj, 5> icons, dots;  // by racer
    Obj minimap;
    Obj cover, butContinue, butSoundOn, butSoundOff, butVibeOn, butVibeOff, butMenu;

    RaceRecorder recorder;
    std::unique_ptr<Replay> replay;

  private:
    void buildWorld(Obj group);
    void buildKarts();
    void buildHud();
    void buildPause();
    void startCountdown();
    void raceStart();

    void attachHoldAreas(bool on);
    void attachNitro(bool on);
    void attachFrame(bool on);
    void setPaused(bool on);

    void tick();
    void nitroStep();
    void speedRule();
    void steer(int dir);
    void release();
    void zoom(bool turning);
    void coast();
    void pitchStep();
    void motion();
    void realign();

    void onCollision(const platform::Collision& c);
    void crash();
    void vibrate();
    void screenShake();

    void place(std::vector<Obj>& pool, size_t& index, double alpha, bool fade);
    void playOn(platform::Sound sound, int channel, double fadeInMs = 0);

    int startSlot_ = 0;
    platform::ListenerId frameListener_{};
    std::vector<Obj> skids_, smokes_, dirts_, turbos_;
    size_t skid_ = 0, smoke_ = 0, dirt_ = 0, turbo_ = 0;
    std::set<uint32_t> frontHits_, rearBumps_;  // opponents whose contact applied its rule
};

}  // namespace brimble::race
