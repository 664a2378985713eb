// Contacts: what the overlaps of the sensor bodies mean. Road or off-road, walls, solid
// opponents, gates and the line, laps and the best lap, the computer karts' progress and
// finish, the places (PositionRank), and the screen shake of a hit.
#include "race/game.h"
#include "shell/helpers.h"

namespace brimble::race {

namespace pf = platform;

namespace {

constexpr int kCrashChannel = 6;
constexpr double kShakeStepMs = 50;
constexpr double kShakeGapMs = 51;
constexpr int kShakeMoves = 4;  // three offsets, then back
constexpr double kFinishedAlpha = 0.4;

}  // namespace

void RaceScene::crash() {
    if (drv.soundOn) playOn(game.sounds.CrashSound, kCrashChannel);
}

// Queues four 50 ms moves that start at 0, 51, 102 and 153 ms: three random offsets around the
// resting pose, then the way back to it. A hit during a shake is ignored, since the pose read then
// would be an offset one and the screen would come to rest there.
void RaceScene::screenShake() {
    if (shaking) return;
    shaking = true;
    double x = shake->x, y = shake->y, r = shake->rotation;
    auto& rnd = game.pf.random;
    for (int i = 0; i < kShakeMoves; ++i) {
        bool back = i == kShakeMoves - 1;
        double tx = x, ty = y, tr = r;
        if (!back) {
            tx += rnd.range(-2, 2);
            ty += rnd.range(-2, 2);
            tr += rnd.range(-2, 2);
        }
        pf::TweenDef move{
            .time = kShakeStepMs, .delay = kShakeGapMs * i, .x = tx, .y = ty, .rotation = tr};
        if (back) move.onComplete = [this] { shaking = false; };
        tween(shake, move);
    }
}

// Call this after each gain in racer k's progress. k swaps places with a racer that stands ahead
// of it but has less progress, so the places stay distinct: at progress 12 in place 3, it trades
// with a racer at 11 in place 2. Equal progress changes nothing, so whoever got there first stays
// ahead.
void RaceScene::positionRank(int k) {
    auto& place = racers.place;
    auto& progress = racers.progress;
    for (int i = 1; i <= 4; ++i) {
        if (progress[static_cast<size_t>(k)] > progress[static_cast<size_t>(i)] &&
            place[static_cast<size_t>(k)] > place[static_cast<size_t>(i)])
            std::swap(place[static_cast<size_t>(k)], place[static_cast<size_t>(i)]);
    }
    for (int i = 1; i <= 4; ++i)
        if (icons[static_cast<size_t>(i)])
            icons[static_cast<size_t>(i)]->x = kPlaceX[place[static_cast<size_t>(i)]];
    // Once the player has finished, the final place still follows overtakes by others until
    // endGame reads it.
    if (racers.finalTracking) racers.finalPlace = place[1];
}

void RaceScene::onCollision(const pf::Collision& c) {
    auto& d = display();
    pf::Node* n1 = d.get(c.object1);
    pf::Node* n2 = d.get(c.object2);
    if (!n1 || !n2) return;
    bool began = c.phase == pf::CollisionPhase::Began;
    // The rules are unordered pairs of roles: `role` finds which side plays which.
    auto pair = [&](const char* a, const char* b, pf::Node*& na, pf::Node*& nb) {
        if (n1->myName == a && n2->myName == b) {
            na = n1, nb = n2;
            return true;
        }
        if (n2->myName == a && n1->myName == b) {
            na = n2, nb = n1;
            return true;
        }
        return false;
    };
    // A kart faded to kFinishedAlpha after its last lap is no longer solid, so the player drives
    // through it.
    auto solid = [&](const pf::Node* other) { return other->alpha == 1 && !ghost; };
    auto lapText = [&] {
        d.setText(this->lapText,
                  "Lap: " + shell::numText(racers.laps) + "/" + shell::numText(numLaps));
    };
    pf::Node* x = nullptr;
    pf::Node* y = nullptr;

    // The end of a contact undoes what its beginning did. Opponents are looked up in the sets
    // filled below, so a kart that was not solid when touched changes nothing when it leaves.
    if (!began) {
        if (pair("car", "othercar", x, y)) {
            if (frontHits_.erase(y->self.index)) drv.F = true;
        } else if (pair("Track", "car", x, y)) {
            --drv.R;
        } else if (pair("HitStop", "car", x, y)) {
            drv.F = true;
        } else if (pair("carVisible", "othercar", x, y)) {
            if (rearBumps_.erase(y->self.index)) {
                drv.s = drv.savedSpeed;
                drv.B = false;
            }
        }
        return;
    }

    if (pair("StartFinish", "carCounter", x, y)) {
        // The line counts only after all nine gates, so driving back and forth over it gains
        // nothing.
        if (racers.gateCounter[1] != 9) return;
        racers.gateCounter[1] = 0;
        ++racers.progress[1];
        ++racers.laps;
        // The crossing that starts lap one makes laps 1, so a race of 3 laps ends when laps
        // reaches 4.
        if (racers.laps > numLaps) {
            drv.finished = true;
            racers.finalTracking = true;
        } else {
            lapText();
        }
        positionRank(1);
        // The crossing that starts lap one has no lap behind it, so it shows no time and cannot
        // set a best lap.
        if (racers.laps != 1) {
            double lap = clock.lapValue();
            d.setText(lastLapText, "Last Lap: " + timeText(lap));
            if (lap < game.g.BestLap) game.g.BestLap = lap;
        }
        clock.lapFrame = clock.lapTenths = clock.lapSeconds = 0;
    } else if (pair("StartFinish", "othercar", x, y)) {
        size_t id = static_cast<size_t>(y->CarID);
        if (kind == RaceKind::Online) {
            // The online opponent laps like the player: all nine gates in order first.
            if (racers.gateCounter[id] != 9) return;
            racers.gateCounter[id] = 0;
            ++racers.progress[id];
            if (++racers.crossings[id] > numLaps) {
                y->alpha = kFinishedAlpha;
                replay->finish(id - 2);
            }
            positionRank(static_cast<int>(id));
            return;
        }
        ++racers.progress[id];
        positionRank(static_cast<int>(id));
        // Here too the first crossing only starts lap one, so numLaps + 1 crossings end the race.
        // Racers 2 to 4 are the replay's entries 0 to 2, in the order build added them.
        if (++racers.crossings[id] - 1 == numLaps) {
            y->alpha = kFinishedAlpha;
            replay->finish(id - 2);
        }
    } else if (pair("CheckPoint", "othercar", x, y) && kind == RaceKind::Online) {
        size_t id = static_cast<size_t>(y->CarID);
        if (racers.gateCounter[id] == x->myID.numberOr(0) - 1) {
            ++racers.gateCounter[id];
            ++racers.progress[id];
            positionRank(static_cast<int>(id));
        }
    } else if (pair("CheckPoint", "carCounter", x, y)) {
        // Gates count only in order: gate 4 needs a counter of 3, so a skipped or repeated gate
        // adds no progress.
        if (racers.gateCounter[1] == x->myID.numberOr(0) - 1) {
            ++racers.gateCounter[1];
            ++racers.progress[1];
            positionRank(1);
        }
    } else if (pair("CheckPoint", "othercar", x, y)) {
        size_t id = static_cast<size_t>(y->CarID);
        ++racers.progress[id];
        positionRank(static_cast<int>(id));
    } else if (pair("car", "othercar", x, y)) {
        if (!solid(y)) return;
        frontHits_.insert(y->self.index);
        drv.F = false;
        // speedRule brakes while F is false. When the contact ends on the road at no more than top
        // speed, it takes P as the new speed, so the kart carries on at the opponent's pace.
        drv.P = y->speed;
        vibrate();
        crash();
        screenShake();
    } else if (pair("Track", "car", x, y)) {
        // Counts the track pieces under the kart, so leaving one while still on the next keeps it
        // on the road.
        ++drv.R;
    } else if (pair("HitStop", "car", x, y)) {
        drv.F = false;
        drv.s = 1;
        drv.P = 0;
        vibrate();
        crash();
    } else if (pair("carVisible", "othercar", x, y)) {
        if (!solid(y)) return;
        rearBumps_.insert(y->self.index);
        drv.B = true;
        // The kart jumps ahead at double speed until the contact ends, then gets the saved speed
        // back. While B is set, pitchStep leaves the engine pitch alone.
        drv.savedSpeed = drv.s;
        drv.s = 2 * drv.s;
        vibrate();
        crash();
        screenShake();
    } else if (pair("HitStop", "carVisible", x, y)) {
        drv.s = 1;
        // Steering stays off until a new touch begins, even if a finger is still down.
        drv.u = 0;
        crash();
    }
}

}  // namespace brimble::race
