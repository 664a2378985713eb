#include "platform/timeline.h"

#include <algorithm>
#include <cmath>

namespace brimble::platform {

namespace {
// Frame times are multiples of 1000/30 ms; a timer due "at" a frame must not miss it by a
// rounding error.
constexpr double kSlackMs = 1e-6;
}  // namespace

double ease(Easing e, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (e) {
        case Easing::Linear:
            return t;
        case Easing::InOutExpo:
            if (t <= 0) return 0;
            if (t >= 1) return 1;
            if (t < 0.5) return 0.5 * std::pow(2.0, 20 * t - 10);
            return 1 - 0.5 * std::pow(2.0, -20 * t + 10);
    }
    return t;
}

TimerId Timeline::after(double ms, std::function<void()> fn, Owner owner) {
    uint64_t id = nextId_++;
    timers_.push_back({id, now_ + std::max(0.0, ms), id, owner, std::move(fn)});
    return {id};
}

void Timeline::cancel(TimerId id) {
    std::erase_if(timers_, [&](const Timer& t) { return t.id == id.id; });
}

ListenerId Timeline::onEnterFrame(std::function<void()> fn, Owner owner) {
    uint64_t id = nextId_++;
    listeners_.push_back({id, owner, std::move(fn)});
    return {id};
}

void Timeline::removeEnterFrame(ListenerId id) {
    // Marked, not erased: removal may happen from inside a listener while the list runs.
    for (auto& l : listeners_)
        if (l.id == id.id) l.dead = true;
}

bool Timeline::hasEnterFrame(ListenerId id) const {
    return std::any_of(listeners_.begin(), listeners_.end(),
                       [&](const Listener& l) { return l.id == id.id && !l.dead; });
}

TweenId Timeline::tween(Obj obj, TweenDef def, Owner owner) {
    uint64_t id = nextId_++;
    Tween t{id, owner, obj.handle(), std::move(def), now_};
    tweens_.push_back(std::move(t));
    return {id};
}

void Timeline::cancelTween(TweenId id) {
    for (auto& t : tweens_)
        if (t.id == id.id) t.dead = true;
}

void Timeline::cancelTweensOf(Obj obj) {
    for (auto& t : tweens_)
        if (t.obj == obj.handle()) t.dead = true;
}

void Timeline::dropOwner(Owner owner) {
    if (owner == 0) return;
    std::erase_if(timers_, [&](const Timer& t) { return t.owner == owner; });
    for (auto& l : listeners_)
        if (l.owner == owner) l.dead = true;
    for (auto& t : tweens_)
        if (t.owner == owner) t.dead = true;
}

void Timeline::advanceClock() {
    ++frame_;
    now_ = static_cast<double>(frame_) * kFrameMs;
    display_.setNow(now_);
}

void Timeline::runTimers() {
    // Timers due by now fire in due order (ties: creation order). A timer started by a
    // callback fires at the earliest in the next frame, even with a delay of 0; a timer
    // cancelled by an earlier callback of the same frame does not fire.
    std::vector<std::pair<double, uint64_t>> due;
    for (auto& t : timers_)
        if (t.due <= now_ + kSlackMs) due.emplace_back(t.due, t.seq);
    std::sort(due.begin(), due.end());
    for (auto& [when, seq] : due) {
        auto it = std::find_if(timers_.begin(), timers_.end(),
                               [&](const Timer& t) { return t.seq == seq; });
        if (it == timers_.end()) continue;
        auto fn = std::move(it->fn);
        timers_.erase(it);
        fn();
    }
}

void Timeline::runTweens() {
    // Index loop: a completion may start new tweens, which wait for the next frame.
    size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
        Tween& t = tweens_[i];
        if (t.dead) continue;
        Node* n = display_.get(t.obj);
        if (!n) {
            t.dead = true;
            continue;
        }
        double elapsed = now_ - t.start - t.def.delay;
        if (elapsed < -kSlackMs) continue;
        if (!t.begun) {
            t.begun = true;
            t.from[0] = n->x;
            t.from[1] = n->y;
            t.from[2] = n->rotation;
            t.from[3] = n->xScale;
            t.from[4] = n->yScale;
            t.from[5] = n->alpha;
        }
        double p = t.def.time <= 0 ? 1.0 : std::clamp(elapsed / t.def.time, 0.0, 1.0);
        if (t.def.time > 0 && elapsed >= t.def.time - kSlackMs) p = 1.0;
        double k = ease(t.def.easing, p);
        auto lerp = [&](int slot, const std::optional<double>& to, double& field) {
            if (to) field = t.from[slot] + (*to - t.from[slot]) * k;
        };
        lerp(0, t.def.x, n->x);
        lerp(1, t.def.y, n->y);
        lerp(2, t.def.rotation, n->rotation);
        lerp(3, t.def.xScale, n->xScale);
        lerp(4, t.def.yScale, n->yScale);
        lerp(5, t.def.alpha, n->alpha);
        if (p >= 1.0) {
            t.dead = true;
            auto done = std::move(t.def.onComplete);
            if (done) done();  // may push to tweens_: `t` is not used after this
        }
    }
    std::erase_if(tweens_, [](const Tween& t) { return t.dead; });
}

void Timeline::runEnterFrame() {
    size_t count = listeners_.size();
    for (size_t i = 0; i < count; ++i) {
        if (listeners_[i].dead) continue;
        // Copy: the listener may add listeners and reallocate the list.
        auto fn = listeners_[i].fn;
        fn();
    }
    std::erase_if(listeners_, [](const Listener& l) { return l.dead; });
}

}  // namespace brimble::platform
