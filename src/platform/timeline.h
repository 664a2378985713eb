// Time: one virtual clock advanced by the frame loop, one-shot timers, per-frame listeners and
// tweens, all driven from it, so a headless run is fully deterministic.
//
// Everything can be owned by a scene (an Owner token): when the scene is discarded its timers,
// listeners and tweens are dropped, so nothing it started can reach its destroyed objects.
// Work that must outlive a screen uses the process-wide owner (0) and touches only
// process-wide state.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/display.h"

namespace brimble::platform {

using Owner = uint64_t;  // 0: the process
constexpr double kFrameMs = 1000.0 / 30.0;

enum class Easing { Linear, InOutExpo };

struct TweenDef {
    double time = 500;  // ms
    double delay = 0;   // ms
    std::optional<double> x, y, rotation, xScale, yScale, alpha;
    Easing easing = Easing::Linear;
    std::function<void()> onComplete;
};

struct TimerId {
    uint64_t id = 0;
};
struct ListenerId {
    uint64_t id = 0;
};
struct TweenId {
    uint64_t id = 0;
};

double ease(Easing e, double t);  // t in 0..1 -> 0..1

class Timeline {
  public:
    explicit Timeline(Display& display) : display_(display) {}

    double now() const { return now_; }
    uint64_t frame() const { return frame_; }

    TimerId after(double ms, std::function<void()> fn, Owner owner = 0);
    void cancel(TimerId id);
    ListenerId onEnterFrame(std::function<void()> fn, Owner owner = 0);
    void removeEnterFrame(ListenerId id);
    bool hasEnterFrame(ListenerId id) const;
    TweenId tween(Obj obj, TweenDef def, Owner owner = 0);
    void cancelTween(TweenId id);
    void cancelTweensOf(Obj obj);

    // Drops everything the owner still holds.
    void dropOwner(Owner owner);

    // Frame steps, run by the frame loop in this order.
    void advanceClock();  // one frame of 1000/30 ms
    void runTimers();
    void runTweens();
    void runEnterFrame();

    size_t pendingTimers() const { return timers_.size(); }
    size_t activeTweens() const { return tweens_.size(); }

  private:
    struct Timer {
        uint64_t id;
        double due;
        uint64_t seq;
        Owner owner;
        std::function<void()> fn;
    };
    struct Listener {
        uint64_t id;
        Owner owner;
        std::function<void()> fn;
        bool dead = false;
    };
    struct Tween {
        uint64_t id;
        Owner owner;
        Handle obj;
        TweenDef def;
        double start;
        bool begun = false;
        bool dead = false;
        double from[6] = {};
    };

    Display& display_;
    double now_ = 0;
    uint64_t frame_ = 0;
    uint64_t nextId_ = 1;
    std::vector<Timer> timers_;
    std::vector<Listener> listeners_;
    std::vector<Tween> tweens_;
};

}  // namespace brimble::platform
