// Race files and opponent lists: the text a download or `--opponent` hands the online race,
// and a computer kart's drive as the single race's loader splits it. The same input is read
// by the download's reader (readRaceFile) and split as the command line and the loader split
// it; the lists then drive the real races, "game2" with its one opponent and "game" with the
// input as the drive of grid slot 2, for as many race frames as the samples last.
#include <algorithm>
#include <cmath>
#include <memory>

#include "headless.h"
#include "online/protocol.h"
#include "race/game.h"
#include "shell/helpers.h"
#include "shell/scenenames.h"

namespace {

using namespace brimble;

// Samples beyond what the fuzzer's inputs hold are never needed; this bounds a run.
constexpr int kMaxRaceFrames = 2000;

struct Race {
    std::unique_ptr<fuzz::HeadlessGame> game;
    race::RaceScene* scene = nullptr;
    // What a fresh race looks like at its start, put back before every input.
    race::Driving drv;
    race::Racers racers;
    struct Kart {
        double x, y, rotation, alpha, dotX, dotY;
    };
    std::vector<Kart> karts;
    double carX = 0, carY = 0, worldX = 0, worldY = 0;
};

// A race on show and started, its player held on the grid so that only the replay moves.
Race startRace(bool online) {
    Race r;
    r.game = std::make_unique<fuzz::HeadlessGame>(fuzz::freshFolder(online ? "online" : "single"),
                                                  fuzz::offlineSettings());
    auto& hg = *r.game;
    hg.start();
    auto& p = hg.game.profile();
    p.set("CurrentTrack", 1);
    p.set(online ? "NumLapsMulti" : "NumLaps", 3);
    p.set("Session", online ? shell::OnlineChallenge : shell::SingleRace);
    // Solid opponents: their contacts with the player's kart apply their rules.
    p.set(online ? "GhostModeMulti" : "GhostMode", false);
    hg.game.g.SideID = platform::Value("2");
    hg.game.gotoScene(online ? scene::game2 : scene::game);
    hg.driver.frames(1);
    r.scene = static_cast<race::RaceScene*>(hg.pf.scenes.currentScene());
    for (int f = 0; f < 30 * 20 && !r.scene->started; ++f) hg.driver.frames(1);
    fuzz::check(r.scene->started);
    r.scene->drv.M = 0;
    r.scene->drv.a = 0;
    r.drv = r.scene->drv;
    r.racers = r.scene->racers;
    size_t karts = online ? 1 : 3;
    for (size_t k = 0; k < karts; ++k) {
        platform::Obj o = r.scene->opponents[k], dot = r.scene->dots[k + 2];
        r.karts.push_back({o->x, o->y, o->rotation, o->alpha, dot->x, dot->y});
    }
    r.carX = r.scene->carVisible->x;
    r.carY = r.scene->carVisible->y;
    r.worldX = r.scene->world->x;
    r.worldY = r.scene->world->y;
    return r;
}

// Puts the race back to its start and replays `list` from the first opponent (the others, in
// a single race, have no drive).
void replay(Race& r, std::vector<std::string>& list, std::vector<std::string>& none) {
    race::RaceScene& s = *r.scene;
    s.drv = r.drv;
    s.racers = r.racers;
    s.carVisible->x = r.carX;
    s.carVisible->y = r.carY;
    s.world->x = r.worldX;
    s.world->y = r.worldY;
    s.replay = std::make_unique<race::Replay>(r.game->pf.display);
    for (size_t k = 0; k < r.karts.size(); ++k) {
        platform::Obj o = s.opponents[k], dot = s.dots[k + 2];
        o->x = r.karts[k].x;
        o->y = r.karts[k].y;
        o->rotation = r.karts[k].rotation;
        o->alpha = r.karts[k].alpha;
        o->speed = 0;
        dot->x = r.karts[k].dotX;
        dot->y = r.karts[k].dotY;
        s.replay->add(o, dot, k == 0 ? &list : &none);
    }
    // Every sample, and a few frames of coasting after the last.
    int samples = static_cast<int>(list.size() / 4);
    int frames = samples <= race::kOneFrameSamples
                     ? samples
                     : race::kOneFrameSamples + (samples - race::kOneFrameSamples) * 3;
    frames = std::min(frames + 6, kMaxRaceFrames);
    auto& pf = r.game->pf;
    for (int f = 0; f < frames && pf.scenes.currentScene() == &s && s.started; ++f)
        r.game->driver.frames(1);
    r.game->forgetAudio();
}

// The race again from its build when the last input took it off the screen (a shove of the
// player's kart by a solid opponent can make it race on).
void keepOnShow(Race& r, bool online) {
    if (r.game->pf.scenes.currentScene() != r.scene || !r.scene->started) r = startRace(online);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Race online = startRace(true);
    static Race single = startRace(false);
    const std::string text = fuzz::asText(data, size);

    // The download's reader: a race file, or nothing.
    auto pieces = shell::splitFields(text, ',');
    if (auto file = online::readRaceFile(text)) {
        fuzz::check(*file == pieces);
        fuzz::check(file->size() >= 5 && (file->size() - 1) % 4 == 0 && file->back() == "/");
        for (size_t i = 0; i + 1 < file->size(); ++i) {
            auto v = platform::parseNumber((*file)[i]);
            fuzz::check(v && std::isfinite(*v));
        }
    }

    // What `--opponent` and the loader hand the races: the pieces as they are.
    std::vector<std::string> list = pieces, none;
    keepOnShow(online, true);
    replay(online, list, none);
    list = pieces;
    keepOnShow(single, false);
    replay(single, list, none);
    return 0;
}
