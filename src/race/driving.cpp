// The driving model of the player's kart, frame by frame: the clock tick, nitro, the speed
// rule (the throttle is always open), steering and drift, the camera zoom, the coast after
// the finish, the engine pitch, the motion and the re-alignment of the hidden bodies.
#include <cmath>

#include "shell/helpers.h"

#include "race/game.h"

namespace brimble::race {

namespace {

constexpr double kPi = 3.14159265358979323846;

constexpr double kNitroBoost = 1.2;
constexpr double kNitroAccel = 0.3;
constexpr double kAccel = 0.2;
constexpr int kNitroFrames = 49;
constexpr double kBrake = 3;          // a frame, while held by a wall or an opponent
constexpr double kOffRoadDrag = 0.5;  // a frame, above half the maximum off the road
constexpr double kTurnDrag = 0.3;     // a frame, while turning above kTurnDragFrom
constexpr double kTurnDragFrom = 6;
constexpr double kHeadingTurn = 0.4;  // of T a frame
constexpr double kDriftTurn = 0.7;    // of T a frame, while the gap is at most kDriftHold
constexpr double kDriftHold = 100;
constexpr double kSkidFrom = 15;
constexpr double kSkidSoundTo = 40;
constexpr double kReleaseBack = 0.4;   // of T: the drawn angle swings back
constexpr double kReleaseCatch = 0.6;  // of T: the heading catches up
constexpr double kCoastDrag = 0.3;
constexpr double kEndDelayMs = 1000;
constexpr double kZoomIn = 0.02, kZoomOut = 0.002, kZoomFloor = 0.85;
constexpr int kZoomAfterFrames = 10;
constexpr double kPuffAlpha = 0.3, kSkidAlpha = 0.5, kSmokeAlpha = 0.8, kDirtAlpha = 0.3;
constexpr double kFadeMs = 500;
constexpr double kMinimapScale = 40;
constexpr int kSkidChannel = 4;

}  // namespace

namespace {
// "Seconds, a point and tenths read as a number", so 83.4 is exactly the number 83.4 reads as.
double clockValue(int seconds, int tenths) {
    return platform::parseNumber(std::to_string(seconds) + "." + std::to_string(tenths))
        .value_or(0);
}
}  // namespace

double FrameClock::raceValue() const {
    return clockValue(raceSeconds, raceTenths);
}
double FrameClock::lapValue() const {
    return clockValue(lapSeconds, lapTenths);
}

std::string timeText(double value) {
    shell::WrapTime w = shell::wrap_time(value);
    char secs[32];
    std::snprintf(secs, sizeof secs, "%.1f", w.seconds);
    return shell::numText(w.minutes) + "m " + secs + "s";
}

void RaceScene::frameStep() {
    ++raceFrame;
    if (drv.finished) {
        coast();
    } else {
        tick();
        nitroStep();
        speedRule();
        if (drv.u > 0)
            steer(+1);
        else if (drv.u < 0)
            steer(-1);
        else
            release();
    }
    pitchStep();
    motion();
    recorder.frame(raceFrame, world->x, world->y, drv.d, drv.s);
    replay->step();
    realign();
}

void RaceScene::tick() {
    auto advance = [](int& frame, int& tenths, int& seconds) {
        if (++frame == 3) {
            frame = 0;
            if (++tenths == 10) {
                tenths = 0;
                ++seconds;
            }
        }
    };
    advance(clock.raceFrame, clock.raceTenths, clock.raceSeconds);
    display().setText(timeText_, "Time: " + timeText(clock.raceValue()));
    advance(clock.lapFrame, clock.lapTenths, clock.lapSeconds);
}

void RaceScene::nitroStep() {
    if (!drv.nitroRunning) {
        spark->alpha = 0;
        return;
    }
    spark->alpha = 1;
    place(turbos_, turbo_, kPuffAlpha, true);
    if (drv.nitroFrame == 1) {
        drv.M *= kNitroBoost;
        drv.a = kNitroAccel;
    }
    if (++drv.nitroFrame == kNitroFrames + 1) {
        drv.nitroRunning = false;
        display().setSequence(nitroIndicator, "Still");
        if (drv.nitros - drv.nitrosFired > 0) nitroBut->alpha = 0.7;
        drv.a = kAccel;
        drv.M /= kNitroBoost;
        drv.nitroFrame = 1;
    }
}

void RaceScene::speedRule() {
    double& s = drv.s;
    if (drv.R > 0) {
        if (s <= drv.M) {
            if (drv.F) {
                if (drv.P > 0) {
                    s = drv.P;
                    drv.P = 0;
                } else {
                    s += drv.a;
                }
            } else if (s > 0) {
                s -= kBrake;
            }
        } else if (!drv.F) {
            s -= kBrake;
        }
        return;
    }
    vibrate();
    place(dirts_, dirt_, kDirtAlpha, true);
    if (s <= drv.M / 2) {
        if (drv.F)
            s += drv.a;
        else if (s > 0)
            s -= kBrake;
    } else {
        s -= drv.F ? kOffRoadDrag : kBrake;
    }
}

void RaceScene::steer(int dir) {
    zoom(true);
    if (drv.s > kTurnDragFrom) drv.s -= kTurnDrag;
    if (drv.u == dir) {
        drv.u = 2 * dir;
        display().setSequence(carVisible, dir > 0 ? "turnright" : "turnleft");
        display().play(carVisible);
    }
    if (drv.s <= 0) return;
    drv.h += dir * kHeadingTurn * drv.T;
    double gap = dir * (drv.d - drv.h);
    if (gap > kDriftHold) {
        drv.d += dir * kHeadingTurn * drv.T;
        return;
    }
    if (gap > kSkidFrom && gap < kSkidSoundTo && drv.soundOn)
        playOn(game.sounds.SkidSound, kSkidChannel);
    if (gap > kSkidFrom) {
        place(skids_, skid_, kSkidAlpha, false);
        place(smokes_, smoke_, kSmokeAlpha, true);
    }
    drv.d += dir * kDriftTurn * drv.T;
}

void RaceScene::release() {
    zoom(false);
    display().setSequence(carVisible, "driving");
    if (drv.d > drv.h) {
        if (drv.d - drv.h < drv.T) {
            drv.d = drv.h;
        } else {
            drv.d -= kReleaseBack * drv.T;
            drv.h += kReleaseCatch * drv.T;
        }
    }
    if (drv.d < drv.h) {
        if (drv.h - drv.d < drv.T) {
            drv.d = drv.h;
        } else {
            drv.d += kReleaseBack * drv.T;
            drv.h -= kReleaseCatch * drv.T;
        }
    }
}

void RaceScene::zoom(bool turning) {
    // The moves keep the zoom centred on the screen point (240, 160), where the kart is.
    if (turning) {
        ++drv.startScale;
        if (drv.startScale > kZoomAfterFrames && camera->xScale < 1) {
            camera->xScale += kZoomIn;
            camera->yScale += kZoomIn;
            camera->x -= 240 * kZoomIn;
            camera->y -= 160 * kZoomIn;
        }
    } else {
        drv.startScale = 0;
        if (camera->xScale > kZoomFloor) {
            camera->xScale -= kZoomOut;
            camera->yScale -= kZoomOut;
            camera->x += 240 * kZoomOut;
            camera->y += 160 * kZoomOut;
        }
    }
}

void RaceScene::coast() {
    display().setSequence(carVisible, "driving");
    if (drv.s > 0) {
        drv.s -= kCoastDrag;
        return;
    }
    drv.s = 0;
    if (!drv.endScheduled) {
        drv.endScheduled = true;
        after(kEndDelayMs, [this] { endGame(); });
    }
}

void RaceScene::pitchStep() {
    if (!drv.B) {
        if (drv.s <= 10) {
            drv.p = 1 + drv.s / 12;
            drv.g = 1;
        } else {
            if (drv.g == 1)
                drv.p = 1;
            else if (drv.u != 0)
                drv.p = drv.p > 1.1 ? drv.p - 0.005 : 1.7;
            else
                drv.p = drv.p < 1.9 ? drv.p + 0.01 : 1.4;
            drv.g = 2;
        }
    }
    if (drv.soundOn && engineChannel)
        game.pf.audio->setPitch(engineChannel, drv.p + (drv.nitroRunning ? 0.2 : 0));
}

namespace {
// Positions moved by the driving model are kept at single precision, as the display list the
// game was first tuned on keeps them. The recording is cut from these positions, so a
// standing start writes -0.2, -0.41, -0.6, -0.81, ... exactly as every recorded drive begins.
double stored(double v) {
    return static_cast<float>(v);
}
}  // namespace

void RaceScene::motion() {
    double r = drv.h * kPi / 180;
    double dx = std::sin(r) * drv.s, dy = -std::cos(r) * drv.s;
    carVisible->x = stored(carVisible->x + dx);
    carVisible->y = stored(carVisible->y + dy);
    world->x = stored(world->x - dx);
    world->y = stored(world->y - dy);
    dots[1]->x += dx / kMinimapScale;
    dots[1]->y += dy / kMinimapScale;
}

void RaceScene::realign() {
    for (Obj o : {car, carmain, carCounter, spark}) {
        o->x = carVisible->x;
        o->y = carVisible->y;
    }
    carVisible->rotation = drv.d;
    car->rotation = carCounter->rotation = spark->rotation = drv.d;
    carmain->rotation = drv.h;
}

void RaceScene::place(std::vector<Obj>& pool, size_t& index, double alpha, bool fade) {
    Obj o = pool[index];
    o->x = carVisible->x;
    o->y = carVisible->y;
    o->rotation = drv.d;
    o->alpha = alpha;
    if (fade) {
        game.pf.timeline.cancelTweensOf(o);
        tween(o, {.time = kFadeMs, .alpha = 0});
    }
    index = (index + 1) % pool.size();
}

void RaceScene::playOn(platform::Sound sound, int channel, double fadeInMs) {
    game.pf.audio->play(sound, {.channel = channel, .fadeInMs = fadeInMs});
}

void RaceScene::vibrate() {
    if (drv.vibeOn) game.pf.device.vibrate();
}

}  // namespace brimble::race
