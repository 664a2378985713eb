// A race built by the real scene "game" on a fresh headless game, with the profile set as
// the test asks, run up to the moment the start lights go out.
#pragma once

#include <map>
#include <stdexcept>
#include <string>

#include "race/game.h"
#include "support/testgame.h"

namespace brimble::test {

struct RaceOptions {
    int track = 1, laps = 3, kart = 1, session = 2;
    bool ghost = false, sound = true, vibe = true;
    int nitro = 1, engine = 1, tyres = 1;
};

class TestRace {
  public:
    static constexpr double kStartMs = 9000;

    explicit TestRace(RaceOptions o = {}) {
        t.start();
        auto& p = t.game().profile();
        p.set("CurrentTrack", o.track);
        p.set("NumLaps", o.laps);
        p.set("CurrentKart", o.kart);
        p.set("Session", o.session);
        p.set("GhostMode", o.ghost);
        p.set("SoundOn", o.sound);
        p.set("VibeOn", o.vibe);
        p.set("Nitro", o.nitro);
        p.set("Engine", o.engine);
        p.set("Tyres", o.tyres);
        t.game().gotoScene("game");
        t.driver().frames(1);
        built = t.pf().timeline.now();
    }
    race::RaceScene& race() { return *static_cast<race::RaceScene*>(t.pf().scenes.currentScene()); }
    // Runs until the race has started (9000 ms after the build). A race that has not started
    // by twice that ends the test as failed (gtest reports the exception), so neither this
    // loop nor the caller's next one runs on for ever.
    void toStart() {
        const int limit = static_cast<int>(2 * kStartMs / platform::kFrameMs);
        for (int frame = 0; frame < limit && !race().started; ++frame) t.driver().frames(1);
        if (!race().started) {
            throw std::runtime_error("the race had not started " +
                                     std::to_string(static_cast<int>(2 * kStartMs / 1000)) +
                                     " s after the build");
        }
    }
    void frames(int n) { t.driver().frames(n); }
    // Runs while `scene` is on screen, for at most `seconds` of game time; a scene that stays
    // longer ends the test as failed instead of hanging the suite.
    void framesWhileOn(const std::string& scene, double seconds = 60) {
        const int limit = static_cast<int>(seconds * 1000 / platform::kFrameMs);
        for (int frame = 0; frame < limit && t.pf().scenes.current() == scene; ++frame) frames(1);
        if (t.pf().scenes.current() == scene) {
            throw std::runtime_error("still on \"" + scene + "\" after " +
                                     std::to_string(static_cast<int>(seconds)) + " s");
        }
    }
    // Moves the player's kart (and the world opposite) to a world point, as driving there would.
    void teleport(double x, double y) {
        auto& r = race();
        r.world->x += r.carVisible->x - x;
        r.world->y += r.carVisible->y - y;
        r.carVisible->x = x;
        r.carVisible->y = y;
    }

    TestGame t{TestGameOptions{.testSounds = true}};
    double built = 0;
};

}  // namespace brimble::test
